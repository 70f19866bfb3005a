// An owner with one reactor of every kind, built as the agent builds its own. Its handlers write
// down that they ran and then do whatever the test has planted in them.
#pragma once

#include "platform/hardware/Gpio.h"
#include "platform/hardware/SoftwareFuse.h"
#include "platform/vek/FileDescriptor.h"
#include "platform/vek/Reactor.h"
#include "support/PlatformTest.h"

namespace Testing {

using Calls = std::vector<std::string>;
using Hardware::Gpio::PinStatus;
using Power::SoftwareFuse;

// Each handler ends in handle(), so an entry in the list of calls reads as name and event: "a
// pin", or "a off x" for a card.
class Follower : public Vek::ReactorOwner {
 public:
  // The list is kept by reference and must outlive the follower. The clock is attached here, so a
  // test can set a time on it without further ado.
  Follower(std::string name, Calls& calls, Vek::Ptr<Vek::ActivityConfig> activity)
      : name_(std::move(name)), calls_(calls), activity_(std::move(activity)) {
    clock.attach(*this, Vek::activityManager()->clock());
  }

  // Null for a follower from atOnce(), whose handlers run inside the change itself. With an
  // activity they wait for the loop.
  Vek::Ptr<Vek::ActivityConfig> vekFwkActivity() const { return activity_; }

  void handlePin() { handle("pin"); }
  void handleTime() { handle("time"); }
  void handleReadable() { handle("readable"); }
  void handleOff(Vek::String8 const& card) { handle("off " + card.str()); }
  void handleReady(Vek::String8 const& card) { handle("ready " + card.str()); }

  class PinReactor : public Vek::AttributeReactor<PinStatus::NotifieeConst, PinStatus::valueId,
                                                  &Follower::handlePin> {
   public:
    using AttributeReactor::AttributeReactor;
    void onValue() override { changed(); }
  };

  class PipeReactor : public Vek::AttributeReactor<Vek::FileDescriptor::Notifiee,
                                                   Vek::FileDescriptor::readableCountId,
                                                   &Follower::handleReadable> {
   public:
    using AttributeReactor::AttributeReactor;
    void onReadableCount() override { changed(); }
  };

  // The hooks without a key show as the card "*".
  class FuseReactor : public Vek::Reactor<Follower, SoftwareFuse::NotifieeConst> {
   public:
    using Reactor::Reactor;

    void onPowerOffRequested(Vek::String8 const& card) override {
      deferOrReact(SoftwareFuse::powerOffRequestedId, off_, card, &Follower::handleOff);
    }
    void onPowerOffRequested() override { react(&Follower::handleOff, "*"); }
    void onPowerOffReady(Vek::String8 const& card) override {
      deferOrReact(SoftwareFuse::powerOffReadyId, ready_, card, &Follower::handleReady);
    }
    void onPowerOffReady() override { react(&Follower::handleReady, "*"); }

    // The order of the hooks is the order of replay: a waiting power-off request is told before a
    // waiting ready, even if the ready came first.
    void handleNotification(Vek::ActivityConfig* activity) override {
      replay(activity,
             hook(SoftwareFuse::powerOffRequestedId, off_, &FuseReactor::onPowerOffRequested,
                  &FuseReactor::onPowerOffRequested),
             hook(SoftwareFuse::powerOffReadyId, ready_, &FuseReactor::onPowerOffReady,
                  &FuseReactor::onPowerOffReady));
    }

   private:
    // Empty, so pointing the reactor at a fuse leaves no entry in the list of calls.
    void handleNewNotifier() override {}

    // One pending key for each attribute, so they coalesce apart: requests for x and y with a
    // ready for z give "off *" and "ready z".
    PendingKey<Vek::String8> off_;
    PendingKey<Vek::String8> ready_;
  };

  Vek::ReactorSlot<PinReactor> pin;
  // Runs the handler on its first attachment too, where the plain slot stays quiet until it is
  // pointed at another entity.
  Vek::ReactorSlot<PinReactor, Vek::FirstAttachment::runsHandler> eagerPin;
  Vek::ReactorMap<PinReactor> pins;
  Vek::ReactorSlot<FuseReactor> fuse;
  Vek::ReactorSlot<PipeReactor> pipe;
  Vek::ReactorSlot<Vek::ClockReactor<&Follower::handleTime>> clock;

  // Good for one handler and then gone, whereas the next one stays planted.
  std::function<void()> inNextHandler;
  std::function<void()> inEveryHandler;

 private:
  // The entry is written first, so it stands even if the action throws. The action is taken out of
  // its member before it runs, so it cannot run twice and may plant a successor. A member is read
  // after it returns, so an action that drops the follower relies on the caller to keep it alive
  // that long.
  void handle(std::string const& event) {
    calls_.push_back(name_ + ' ' + event);
    if (auto const action = std::exchange(inNextHandler, nullptr)) action();
    if (inEveryHandler) inEveryHandler();
  }

  // A new reactor member has to be listed here as well, or visits pass it by.
  void forEachReactor(ReactorVisitor const& visit) const override {
    Vek::forEachReactorOf(visit, pin, eagerPin, pins, fuse, pipe, clock);
  }

  std::string name_;
  Calls& calls_;
  Vek::Ptr<Vek::ActivityConfig> activity_;
};

class FollowerTest : public PlatformTest {
 protected:
  Vek::Ptr<Follower> atOnce(std::string const& name) {
    return Vek::makeActive<Follower>(name, calls, nullptr);
  }
  // A lower number goes first: 1 runs before the default of 50. The activity is named after its
  // priority.
  Vek::Ptr<Follower> deferred(std::string const& name, unsigned priority = 50) {
    auto const activity = Vek::activityManager()->activityIs(std::to_string(priority), priority);
    return Vek::makeActive<Follower>(name, calls, activity);
  }

  static Vek::Ptr<PinStatus> makePin(Vek::Name const& name = "pin") {
    return Vek::make<PinStatus>(name, "Label");
  }
  // Adding one makes it a real change, since setting an equal value notifies nobody.
  static void change(Vek::Ptr<PinStatus> const& pin) { pin->valueIs(pin->value() + 1); }

  // The handlers that have run since the last look.
  Calls heard() { return std::exchange(calls, {}); }
  Calls heardWithin(Vek::Seconds duration) {
    loop.runFor(duration);
    return heard();
  }
  // A duration of zero delivers what is due by now.
  Calls heardInTheLoop() { return heardWithin(0); }

  // How often the loop comes round. One that sleeps through does so twice: before and after.
  int turnsWithin(Vek::Seconds duration) {
    // The condition counts and also stops: its 1001st call returns true, so a loop that never
    // rests ends with 1000 turns and does not hang the test.
    int turns = 0;
    loop.runFor(duration, [&] { return ++turns > 1000; });
    return turns - 1;
  }

  Calls calls;
};

}  // namespace Testing
