// Reactors in their owner's slots and collections: attaching, silencing, and outliving the owner.
#include "platform/Follower.h"

namespace Testing {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

class Reactor : public FollowerTest {
 protected:
  // Both pins bear the name "pin". In the map they share a key, so attaching the second repoints
  // the reactor of the first.
  Vek::Ptr<PinStatus> pin = makePin();
  Vek::Ptr<PinStatus> replacement = makePin();
};

TEST_F(Reactor, OnlyRepointingRunsTheHandlerAndThenAtOnce) {
  auto const a = deferred("a");
  // Generic, so that the slot and the map go through the same steps.
  auto const check = [&](auto& holder) {
    holder.attach(*a, pin);
    holder.attach(*a, pin);
    EXPECT_THAT(heardInTheLoop(), IsEmpty());

    // The handler runs inside attach() although the follower is a deferred one, so it is heard
    // before the loop runs.
    holder.attach(*a, replacement);
    EXPECT_THAT(heard(), ElementsAre("a pin"));
    change(pin);
    EXPECT_THAT(heardInTheLoop(), IsEmpty());
    change(replacement);
    EXPECT_THAT(heardInTheLoop(), ElementsAre("a pin"));
    // Only the fixture still holds the old pin: repointing must give up its reference.
    EXPECT_EQ(pin->references(), 1u);
  };
  check(a->pin);
  // Without this the slot would still watch the replacement and add calls of its own to those of
  // the map.
  a->pin.detach();
  check(a->pins);

  a->eagerPin.attach(*a, pin);
  EXPECT_THAT(heard(), ElementsAre("a pin"));
}

TEST_F(Reactor, AnEntityOfAnotherTypeDetachesAndNothingMoreIsDelivered) {
  auto const a = deferred("a");
  a->pin.attach(*a, pin);
  change(pin);
  // The reactor takes the fuse as an entity of the wrong type and ends up with none. The pin
  // change that was waiting is dropped with the attachment.
  a->pin->notifierIs(Vek::make<SoftwareFuse>("fuse"));
  EXPECT_EQ(a->pin.entity(), nullptr);
  EXPECT_THAT(heardInTheLoop(), IsEmpty());
}

TEST_F(Reactor, ARemovedReactorIsSilentThoughSomebodyStillHoldsIt) {
  using Removal = std::function<void(Vek::Ptr<Follower>&)>;
  // Three ways to remove: detaching by hand, attaching a null pointer or detaching all, and
  // destroying the owner.
  for (auto const& remove : std::vector<Removal>{
           [&](auto& owner) {
             EXPECT_EQ(owner->pin.detach(), pin);
             EXPECT_EQ(owner->pins.detach("pin"), pin);
           },
           [](auto& owner) {
             owner->pin.attach(*owner, Vek::Ptr<PinStatus>());
             owner->pins.detachAll();
           },
           [](auto& owner) { owner = nullptr; },
       }) {
    auto a = deferred("a");
    // Holding both reactors keeps them alive after the removal, so it is not their destruction
    // that makes them silent.
    auto const held = {a->pin.create(*a, pin), a->pins.create(*a, pin)};
    // One change is waiting when the reactors are removed and another follows. Neither may be
    // delivered.
    change(pin);
    remove(a);
    change(pin);
    EXPECT_THAT(heardInTheLoop(), IsEmpty());
    for (auto const& reactor : held) {
      EXPECT_TRUE(reactor->vekMarkedForDeletion());
      EXPECT_FALSE(reactor->isRegisteredNotifiee());
    }
  }
}

TEST_F(Reactor, AnOwnersSwitchesSilenceItsReactorsAndHoldBackWhatWaits) {
  using Switch = std::function<void(Follower&, bool silent)>;
  for (auto const &silence : std::vector<Switch>{
           [](auto&owner, bool silent) { owner.hasNotificationActiveIs(!silent); },
           [](auto&owner, bool silent) { owner.vekDoZombieReactors(silent); },
       }) {
    auto const a = deferred("a");
    auto const fuse = Vek::make<SoftwareFuse>("fuse");
    a->pins.attach(*a, pin);
    a->fuse.attach(*a, fuse);
    a->clock->timeMinIs(Vek::now() + 1);
    // This change is already waiting when the follower is silenced, and it has to survive the
    // silence.
    fuse->powerOffRequestedIs("before", "hot");

    silence(*a, true);
    // Made during the silence, this change is lost: no "a pin" turns up afterwards. The time,
    // which falls due within the ten seconds, is only held back.
    change(pin);
    EXPECT_THAT(heardWithin(10), IsEmpty());

    silence(*a, false);
    EXPECT_THAT(heardInTheLoop(), ElementsAre("a off before", "a time"));
    change(pin);
    EXPECT_THAT(heardInTheLoop(), ElementsAre("a pin"));
  }
}

// A first attachment that runs the handler runs it before its new reactor can be marked.
TEST_F(Reactor, WhatAMarkedOwnerAttachesIsMarkedToo) {
  auto const a = atOnce("a");
  a->vekDoZombieReactors(true);
  // The first pass makes the reactors and the second repoints them, since both pins share a name.
  // The mark has to reach reactors made after it was set.
  for (auto const& entity : {pin, replacement}) {
    a->pin.attach(*a, entity);
    a->pins.attach(*a, entity);
    a->eagerPin.attach(*a, entity);
    change(entity);
  }
  EXPECT_THAT(heard(), IsEmpty());
}

TEST_F(Reactor, TheHandlerThatRepointingRunsMayDropItsReactorOrItsOwner) {
  auto const check = [&](auto holder) {
    for (bool const dropOwner : {false, true}) {
      auto a = atOnce("a");
      // A plain reference, as the handler may empty the pointer.
      Follower& owner = *a;
      owner.inNextHandler = [&] {
        // Returns at once, because the lines below use the owner that has just been given up.
        if (dropOwner) return static_cast<void>(a = nullptr);
        owner.pin.detach();
        owner.pins.detachAll();
      };
      (owner.*holder).attach(owner, pin);
      (owner.*holder).attach(owner, replacement);
      // Shows that no reactor is left: the one entry is from the repointing, and the reference
      // count confirms that nobody but the fixture holds the replacement.
      change(replacement);
      EXPECT_THAT(heard(), ElementsAre("a pin"));
      EXPECT_EQ(replacement->references(), 1u);
    }
  };
  // Pointers to members, because each round makes an owner of its own.
  check(&Follower::pin);
  check(&Follower::pins);
}

TEST_F(Reactor, AChildIsKeptForEqualArgumentsAndOtherwiseSwitchedOffAndReplaced) {
  struct Child : Follower {
    Child(std::string const& name, Calls* calls) : Follower(name, *calls, nullptr), name(name) {}
    // Gets the same arguments as the constructor and decides whether the child may stay. Only the
    // name is compared.
    bool builtFrom(std::string const& other, Calls*) const { return other == name; }
    std::string name;
  };
  Vek::Ptr<Child> slot;
  // Keeps the first child alive past its replacement. Its time, due a second from now, would be
  // heard if replacing did not also switch it off.
  auto const old = Vek::reuseOrReplaceChild(slot, {}, "old", &calls);
  EXPECT_EQ(Vek::reuseOrReplaceChild(slot, {}, "old", &calls), old);
  old->clock->timeMinIs(Vek::now() + 1);

  Vek::reuseOrReplaceChild(slot, {}, "new", &calls);
  slot->clock->timeMinIs(Vek::now() + 2);
  EXPECT_THAT(heardWithin(10), ElementsAre("new time"));
}

}  // namespace
}  // namespace Testing
