// Who hears of a change, when and how often, while watchers come, go and throw.
#include "platform/Follower.h"
#include "platform/hardware/CardConfig.h"

namespace Testing {
namespace {

using Power::PowerOffReady;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

class Notification : public FollowerTest {
 protected:
  // Hands the follower back, so that making and attaching fit in one expression. This first
  // attachment runs no handler, so the list of calls starts empty.
  Vek::Ptr<Follower> onPin(Vek::Ptr<Follower> follower) {
    follower->pin.attach(*follower, pin);
    return follower;
  }
  Vek::Ptr<Follower> onFuse(Vek::Ptr<Follower> follower) {
    follower->fuse.attach(*follower, fuse);
    return follower;
  }

  Vek::Ptr<PinStatus> pin = makePin();
  Vek::Ptr<SoftwareFuse> fuse = Vek::make<SoftwareFuse>("fuse");
};

TEST_F(Notification, WithoutAnActivityEveryRealChangeIsHeardAtOnceInOrderOfArrival) {
  auto const a = onPin(atOnce("a")), b = onPin(atOnce("b"));
  pin->valueIs(1);
  // The same value again is no change: no handler runs, and the version ends at 2 after three
  // assignments.
  pin->valueIs(1);
  pin->valueIs(0);
  EXPECT_THAT(heard(), ElementsAre("a pin", "b pin", "a pin", "b pin"));
  EXPECT_EQ(pin->version(), 2u);
  EXPECT_THAT(heardInTheLoop(), IsEmpty());
}

TEST_F(Notification, DeferredChangesCoalesceAndComeByPriorityThenByFirstChange) {
  // The pin's follower is made first on purpose. Between equals the first change decides and not
  // the order of attachment, so b, whose fuse changes before the pin, is heard before a.
  auto const a = onPin(deferred("a")), b = onFuse(deferred("b"));
  auto const urgent = onPin(deferred("urgent", 1));
  fuse->powerOffRequestedIs("card", "hot");
  change(pin);
  change(pin);
  // Setting and deleting the same key before the loop comes round makes one call for that key,
  // just as the two pin changes make one.
  fuse->powerOffRequestedDel("card");
  EXPECT_THAT(heard(), IsEmpty());
  EXPECT_THAT(heardInTheLoop(), ElementsAre("urgent pin", "b off card", "a pin"));
  EXPECT_THAT(heardWithin(100), IsEmpty());
}

TEST_F(Notification, OneWaitingKeyIsReplayedAsItselfAndSeveralWithoutAKey) {
  struct Case {
    std::vector<std::string> off, ready;
    Calls expected;
  };
  // With 257 different keys a count kept in eight bits would come back to 1 and pass for a single
  // key. The replay must still be the one without a key.
  std::vector<std::string> enoughToWrapTheCount;
  for (int i = 0; i < 257; ++i) enoughToWrapTheCount.push_back(std::to_string(i));

  // One follower serves all the cases, so each also shows that the replay before it left no key
  // behind.
  auto const a = onFuse(deferred("a"));
  for (auto const& [off, ready, expected] : std::vector<Case>{
           {{"x"}, {}, {"a off x"}},
           {{"x", "x", "x"}, {}, {"a off x"}},
           {{"x", "y"}, {}, {"a off *"}},
           {{"x", "y", "y"}, {}, {"a off *"}},
           {{""}, {}, {"a off "}},
           {enoughToWrapTheCount, {}, {"a off *"}},
           {{}, {"y"}, {"a ready y"}},
           {{"x"}, {"y"}, {"a off x", "a ready y"}},
           {{"x", "y"}, {"z"}, {"a off *", "a ready z"}},
       }) {
    // The ready goes first in time, yet "a off x" is expected before "a ready y": the order comes
    // from the reactor's hooks. Deleting it again makes the same card a fresh change should a
    // later case use it.
    for (auto const& card : ready) {
      fuse->powerOffReadyIs(card, PowerOffReady::ready);
      fuse->powerOffReadyDel(card);
    }
    // The longer reason makes every request a real change, also for a card that had one before. So
    // "x" three times is three changes of one key, and still one call with that key.
    for (auto const& card : off)
      fuse->powerOffRequestedIs(card, fuse->powerOffRequested(card) + "!");
    EXPECT_EQ(heardInTheLoop(), expected);
  }
}

// Once everything is to be replayed, the waiting key x no longer counts, and the later change of
// the ready adds no key of its own. Both hooks run once without a key. The request for y then
// shows that keys are kept again afterwards.
TEST_F(Notification, AReplayOfEverythingOutranksWhatWaitsAndDropsItsKeys) {
  auto const a = onFuse(deferred("a"));
  fuse->powerOffRequestedIs("x", "hot");
  a->fuse->vekOnAttribute(Vek::allAttributes);
  fuse->powerOffReadyIs("x", PowerOffReady::ready);
  EXPECT_THAT(heardInTheLoop(), ElementsAre("a off *", "a ready *"));

  fuse->powerOffRequestedIs("y", "hot");
  EXPECT_THAT(heardInTheLoop(), ElementsAre("a off y"));
}

TEST_F(Notification, AChangeMadeDuringAReplayWaitsForItsOwnTurn) {
  auto const a = onFuse(deferred("a")), b = onPin(deferred("b"));
  auto const requestOff = [&](Vek::String8 const& card) {
    // The card is captured by value because the action runs after requestOff() has returned.
    return [this, card] { fuse->powerOffRequestedIs(card, "again"); };
  };

  // The request for "late" is made while x is being replayed. It must neither be lost with the
  // state of that replay nor jump ahead of b, which has been waiting since before.
  a->inNextHandler = requestOff("late");
  fuse->powerOffRequestedIs("x", "hot");
  change(pin);
  EXPECT_THAT(heardInTheLoop(), ElementsAre("a off x", "b pin", "a off late"));

  // The same with several keys waiting: the new one must come as itself and not be swallowed by
  // the "*".
  a->inNextHandler = requestOff("later");
  fuse->powerOffRequestedIs("y", "hot");
  fuse->powerOffRequestedIs("z", "hot");
  change(pin);
  EXPECT_THAT(heardInTheLoop(), ElementsAre("a off *", "b pin", "a off later"));
}

TEST_F(Notification, AWatcherThatKeepsWakingItselfStarvesNobody) {
  auto const busy = onPin(deferred("busy", 1)), other = deferred("other");
  // Each run of the handler makes the next change, so this follower is never done, and its
  // priority is the higher one.
  busy->inEveryHandler = [&] { change(pin); };
  change(pin);
  other->clock->timeMinIs(Vek::now());
  // Stops at three calls, as the loop would not run dry by itself. The other follower has to get
  // its turn between two calls of the busy one.
  loop.runFor(0, [&] { return calls.size() >= 3; });
  EXPECT_THAT(heard(), ElementsAre("busy pin", "other time", "busy pin"));
}

// The first hook acts while the change is still being passed on. Followers that it destroys or
// switches off must miss that change though they were watching when it was made, and one added
// meanwhile hears from the next change on.
TEST_F(Notification, AHookMayAddSwitchOffAndDestroyWatchersIncludingItsOwn) {
  for (bool const defer : {false, true}) {
    SCOPED_TRACE(defer);
    auto const watcher = [&](char const* name) {
      return onPin(defer ? deferred(name) : atOnce(name));
    };
    auto first = watcher("first"), destroyed = watcher("destroyed");
    auto const switchedOff = watcher("off"), last = watcher("last");
    Vek::Ptr<Follower> added;
    first->inNextHandler = [&] {
      // This drops the follower whose handler is running as well as one whose turn is still to
      // come.
      first = destroyed = nullptr;
      switchedOff->hasNotificationActiveIs(false);
      added = watcher("added");
    };

    change(pin);
    EXPECT_THAT(heardInTheLoop(), ElementsAre("first pin", "last pin"));
    change(pin);
    EXPECT_THAT(heardInTheLoop(), ElementsAre("last pin", "added pin"));
  }
}

TEST_F(Notification, AHookMayDropTheLastReferenceToTheEntity) {
  auto const a = onPin(atOnce("a")), b = onPin(atOnce("b"));
  // A back pointer does not keep the pin alive. Once the fixture lets go, the two reactors hold
  // the only references.
  Vek::BackPtr<PinStatus> const watched(pin.get());
  pin = nullptr;
  // Both references go in the middle of the notification. The second follower is detached before
  // its turn and hears nothing, and the pin is gone by the time the assignment has returned.
  a->inNextHandler = [&] {
    a->pin.detach();
    b->pin.detach();
  };
  watched.get()->valueIs(1);
  EXPECT_THAT(heard(), ElementsAre("a pin"));
  EXPECT_EQ(watched.get(), nullptr);
}

TEST_F(Notification, ADyingWatcherHearsNothing) {
  struct Meddler : PinStatus::NotifieeConst {
    // Destroying the watcher changes the very pin it watches. While this body runs a virtual call
    // would still reach onValue(), so delivery has to have ended before. Its own reference keeps
    // the pin alive for the change.
    ~Meddler() override { change(pin); }
    void onValue() override { ADD_FAILURE(); }
    Vek::Ptr<PinStatus> pin;
  };
  auto const meddler = Vek::make<Meddler>();
  meddler->pin = pin;
  meddler->notifierIs(pin);
  meddler->isRegisteredNotifieeIs(true);
}

TEST_F(Notification, AWeakWatcherOutlivesItsEntity) {
  auto const a = onPin(deferred("a"));
  // The slot no longer keeps the pin alive, so dropping the fixture's reference destroys it, and
  // the change that was waiting goes with it.
  a->pin->isWeakReferenceIs(true);
  change(pin);
  pin = nullptr;
  EXPECT_EQ(a->pin.entity(), nullptr);
  EXPECT_THAT(heardInTheLoop(), IsEmpty());
}

TEST_F(Notification, AnExceptionIsReportedAndStopsNobody) {
  for (bool const defer : {false, true}) {
    SCOPED_TRACE(defer);
    auto const a = onPin(defer ? deferred("a") : atOnce("a"));
    auto const b = onPin(defer ? deferred("b") : atOnce("b"));
    a->inNextHandler = [] { Vek::throwRangeException("two\nlines"); };
    // An int has no message to report, hence the "unknown type" in the log.
    b->inNextHandler = [] { throw 1; };

    // The actions throw in the first round only. The second shows that both followers are still
    // attached, and it adds no further error.
    for (int round = 0; round < 2; ++round) {
      change(pin);
      EXPECT_THAT(heardInTheLoop(), ElementsAre("a pin", "b pin"));
    }
    // Taken out and not just read, so that the second pass starts without errors. The line break
    // in the message arrives escaped.
    EXPECT_THAT(std::exchange(errors, {}),
                ElementsAre("a watcher of attribute 261 of 'pin' failed: two\\x0alines",
                            HasSubstr("unknown type")));
  }
}

// Both hooks belong to one replay of the same reactor. The first throws, and the second must run
// all the same.
TEST_F(Notification, AnExceptionLosesNoChangeThatWasCoalescedWithIt) {
  auto const a = onFuse(deferred("a"));
  a->inNextHandler = [] { Vek::throwRangeException("broken"); };
  fuse->powerOffRequestedIs("x", "hot");
  fuse->powerOffReadyIs("x", PowerOffReady::ready);
  EXPECT_THAT(heardInTheLoop(), ElementsAre("a off x", "a ready x"));
  EXPECT_THAT(std::exchange(errors, {}), ElementsAre(HasSubstr("broken")));
}

TEST_F(Notification, ACollectionTellsOfEachMemberAfterTheFactAndOfClearingOnce) {
  using namespace Hardware::Card;
  struct Watcher : Config::NotifieeConst {
    void onPcieCardConfig(Vek::Name const& name) override {
      // The watcher looks the name up in the collection, so the sign tells what the collection
      // holds when the hook runs: "+" if the member is in, "-" if it is already out.
      calls.push_back((notifier()->pcieCardConfig(name) ? "+" : "-") + name.str());
    }
    void onPcieCardConfigvekImmediate() override { calls.push_back("all"); }
    Calls calls;
  };
  auto const config = Vek::make<Config>("config");
  auto const watcher = Vek::make<Watcher>();
  watcher->notifierIs(config);
  watcher->isRegisteredNotifieeIs(true);

  auto& cards = config->pcieCardConfig;
  // The second x replaces the first one and is told as another "+x", without a "-x" in between.
  for (auto const* name : {"x", "y", "z", "x"}) cards.insert(Vek::make<PcieCardConfig>(name));
  // Putting in the member that is there already and erasing an absent name are no changes, so
  // neither leaves an entry.
  cards.insert(cards("y"));
  cards.erase("absent");
  // The name passed is that of the member being erased, so it has to stay readable until the
  // watcher has been told.
  cards.erase(cards("x").get()->name());
  cards.clear();
  EXPECT_THAT(watcher->calls, ElementsAre("+x", "+y", "+z", "+x", "-x", "all"));
}

}  // namespace
}  // namespace Testing
