// Deadlines, on simulated and on real time.
#include "platform/Follower.h"

namespace Testing {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

using Clock = FollowerTest;

// Long enough to show a loop that polls, short enough not to be felt.
constexpr Vek::Seconds moment = 0.03;

TEST_F(Clock, OnlyTheLatestDeadlineFiresOnceAndNeverFromInsideTheCall) {
  for (auto const& a : {atOnce("a"), deferred("a")}) {
    auto const start = Vek::now();
    a->inEveryHandler = [&] { EXPECT_EQ(Vek::now(), start + 5); };
    // Each call replaces the deadline before it. The first is already past, but nothing may be
    // heard until the loop runs.
    a->clock->timeMinIs(start - 1);
    a->clock->timeMinIs(start + 50);
    a->clock->timeMinIs(start + 5);
    EXPECT_THAT(heard(), IsEmpty());
    EXPECT_THAT(heardWithin(100), ElementsAre("a time"));
    EXPECT_EQ(Vek::now(), start + 100);
    // A deadline that has fired is reset, which is why it isn't heard again in the rest of the 100
    // seconds.
    EXPECT_EQ(a->clock->timeMin(), Vek::never);
  }
}

TEST_F(Clock, DeadlinesFireByTimeThenByArmingAndTimeNeverRunsBack) {
  auto const a = atOnce("a"), b = atOnce("b"), c = atOnce("c"), past = atOnce("past");
  // Armed before a for the same moment, so c comes first although a was created earlier.
  c->clock->timeMinIs(Vek::now() + 2);
  a->clock->timeMinIs(Vek::now() + 2);
  b->clock->timeMinIs(Vek::now() + 1);
  past->clock->timeMinIs(-Vek::never);
  // A deadline far in the past fires at the present time and doesn't set the clock back.
  past->inEveryHandler = [&] { EXPECT_EQ(elapsed(), 0); };
  EXPECT_THAT(heardWithin(2), ElementsAre("past time", "b time", "c time", "a time"));
}

TEST_F(Clock, RearmingDisarmingOrDyingCancelsADeadlineThatIsAlreadyDue) {
  for (bool const defer : {false, true}) {
    SCOPED_TRACE(defer);
    auto const armed = [&](char const* name) {
      auto follower = defer ? deferred(name) : atOnce(name);
      follower->clock->timeMinIs(Vek::now() + 1);
      return follower;
    };
    auto first = armed("first"), destroyed = armed("destroyed");
    auto const rearmed = armed("rearmed"), disarmed = armed("disarmed"), last = armed("last");
    // All five are due at 1. The first handler changes the others after that moment has come, and
    // even releases its own follower.
    first->inNextHandler = [&] {
      rearmed->clock->timeMinIs(Vek::now() + 10);
      disarmed->clock->timeMinIs(Vek::never);
      first = destroyed = nullptr;
    };
    // This ends at 10, and the new deadline is 1 + 10 = 11, so it is heard in the one second
    // after.
    EXPECT_THAT(heardWithin(10), ElementsAre("first time", "last time"));
    EXPECT_THAT(heardWithin(1), ElementsAre("rearmed time"));
    EXPECT_THAT(heardWithin(100), IsEmpty());
  }
}

TEST_F(Clock, AHandlerThatKeepsArmingThePastStarvesNobody) {
  auto const busy = atOnce("busy"), other = atOnce("other"), queued = deferred("queued");
  busy->inEveryHandler = [&] {
    // The limit keeps the test finite if the loop should serve this follower alone.
    if (calls.size() < 10) busy->clock->timeMinIs(0);
  };
  busy->clock->timeMinIs(0);
  other->clock->timeMinIs(Vek::now());
  queued->clock->timeMinIs(Vek::now());
  // No time may pass, so all of this happens at one moment. The busy one arms itself again at once
  // but has to wait until the other two have had their turn.
  loop.runFor(0, [&] { return calls.size() >= 4; });
  EXPECT_THAT(heard(), ElementsAre("busy time", "other time", "queued time", "busy time"));
}

TEST_F(Clock, SteppingByHandStopsAtEveryDeadlineOnTheWay) {
  auto const a = deferred("a");
  std::vector<Vek::Seconds> times;
  a->inEveryHandler = [&] {
    times.push_back(elapsed());
    a->clock->timeMinIs(Vek::now() + 2);
  };
  a->clock->timeMinIs(Vek::now() + 2);
  loop.step(5);
  EXPECT_EQ(elapsed(), 5);
  loop.step(1);
  // Armed again 2 later each time: 2 and 4 fall within the step of 5, and 6 is reached by the step
  // of 1 after it.
  EXPECT_THAT(times, ElementsAre(2, 4, 6));
}

TEST_F(Clock, ARunEndsAsSoonAsItsConditionHolds) {
  auto const a = deferred("a");
  auto const woken = [&] { return !calls.empty(); };
  a->clock->timeMinIs(Vek::now() + 7);
  // The deadline at 7 lies beyond 6, so this run ends without it. The next has no limit of its own
  // and must stop at 7.
  EXPECT_FALSE(loop.runFor(6, woken));
  EXPECT_TRUE(loop.runUntil(Vek::never, woken));
  EXPECT_EQ(elapsed(), 7);
}

TEST_F(Clock, OnRealTimeEachDeadlineEndsTheSleepAndNoneComesEarly) {
  loop.simulatedTimeIs(false);
  auto const a = deferred("a");
  Vek::Seconds deadline = Vek::now();
  a->inEveryHandler = [&] {
    EXPECT_GE(Vek::now(), deadline);
    // Keeps the new deadline for the check in the next call of this handler.
    a->clock->timeMinIs(deadline = Vek::now() + moment / 3);
  };
  a->clock->timeMinIs(deadline);

  // Far more than four deadlines need; it just keeps a loop that doesn't wake from hanging the
  // test.
  auto const limit = Vek::now() + 30;
  EXPECT_TRUE(loop.runUntil(limit, [&] { return calls.size() >= 4; }));
  EXPECT_LT(Vek::now(), limit);
}

TEST_F(Clock, OnRealTimeAnIdleLoopSleepsThrough) {
  loop.simulatedTimeIs(false);
  auto const a = deferred("a");
  // A time without end, an hour, and a number too large for any integer timeout. None may turn
  // into a short sleep.
  for (auto const delay : {Vek::never, 3600.0, 1e300}) {
    a->clock->timeMinIs(Vek::now() + delay);
    EXPECT_LE(turnsWithin(moment), 2) << delay;
  }
  EXPECT_THAT(heard(), IsEmpty());
}

}  // namespace
}  // namespace Testing
