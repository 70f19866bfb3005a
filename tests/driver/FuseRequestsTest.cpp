// Power-off and power-cycle requests in the software fuse.
#include <cmath>

#include "support/AgentTest.h"

namespace Testing {
namespace {

using enum Bayward::PcieCardDriver::DriverState;
using Power::PowerOffReady;
using Power::SoftwareFuse;
using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::Not;

constexpr char const* otherCard = "Fabric2";

// Gives direct access to the fuse, for entries and values that the chassis's own requests do not
// write.
SoftwareFuse& fuseOf(AgentSandbox const& test) { return *test.chassis.database().powerFuse; }

using PowerOffRequest = AgentTest;

// The request is logged and the downstream port disabled at once, but the power stays on for five
// seconds. A second card is there to show that nothing happens to a neighbour.
TEST_F(PowerOffRequest, ClosesThePortTakesItsCardDownAfterFiveSecondsAndHoldsItThere) {
  auto const& card = powerOn();
  powerOn({}, otherCard);
  recordTraces("Card");

  chassis.requestPowerOff(firstCard, "repair");
  ASSERT_TRUE(logsAfter(0, withLabel("Card Fabric1 has been powered off.")));
  EXPECT_THAT(traces, Contains("5 Fabric1 CardDriver handlePowerOffRequested(0) repair"));
  EXPECT_THAT(traces, Not(Contains(testing::HasSubstr(otherCard))));
  EXPECT_TRUE(card.pcieSwitch()->supervisorBridge->disableDownstreamPort());
  loop.runFor(2);
  EXPECT_EQ(card.state(), CardState::poweredOn);

  // A new reason neither restarts nor shortens the wait: two of the five seconds have passed, so
  // three remain. It is not logged again either.
  chassis.requestPowerOff(firstCard, "a longer repair");
  settle();
  EXPECT_THAT(traces, Contains("5 Fabric1 Already powering/powered off."));
  EXPECT_THAT(timeUntil(poweredOffReadyToBeTurnedOn), about(3));
  EXPECT_TRUE(logsNothing());
  EXPECT_EQ(card.state(), CardState::poweredOff);
  EXPECT_FALSE(mainPowerOn(card));
  // The port is not reopened by way of the bridge's reset while this card is held off.
  EXPECT_EQ(card.pcieSwitch()->supervisorBridge->resetBridge(), 0);

  chassis.withdrawPowerOff(firstCard);
  EXPECT_TRUE(logsAfter(powerOnTime, withLabel("Card Fabric1 has been powered on.")));
  // The number in brackets is 1 when the request is absent or empty, and 0 when there is one.
  EXPECT_THAT(traces, Contains("5 Fabric1 CardDriver handlePowerOffRequested(1) "));
  EXPECT_EQ(logged("HARDWARE_CARD_POWERED_OFF").size(), 1);
  EXPECT_THAT(statesEntered(otherCard), IsEmpty());
}

// Each row changes the fuse one second into the five-second wait. If the change ends the wait, the
// card is off at once, otherwise after the remaining four. An entry that is reset or removed
// counts as much as one that says ready.
TEST(PowerOffReadiness, OfTheCardAloneEndsTheWaitEarly) {
  struct {
    char const* name;
    std::function<void(SoftwareFuse&)> change;
    bool early;
  } const rows[] = {
      {"ready", [](auto& fuse) { fuse.powerOffReadyIs(firstCard, PowerOffReady::ready); }, true},
      {"not needed", [](auto& fuse) { fuse.powerOffReadyIs(firstCard, {}); }, true},
      {"removed", [](auto& fuse) { fuse.powerOffReadyDel(firstCard); }, true},
      {"not yet", [](auto& fuse) { fuse.powerOffReadyIs(firstCard, PowerOffReady::notYet); },
       false},
      {"no known value", [](auto& fuse) { fuse.powerOffReadyIs(firstCard, PowerOffReady{3}); },
       false},
      {"another card's", [](auto& fuse) { fuse.powerOffReadyIs(otherCard, PowerOffReady::ready); },
       false},
      {"coalesced with another card's",
       [](auto& fuse) {
         // Both entries change before the loop runs, so the driver hears of them as one change.
         // The card's own entry says ready, yet the wait lasts its full time.
         for (auto card : {otherCard, firstCard}) fuse.powerOffReadyIs(card, PowerOffReady::ready);
       },
       false},
  };
  for (auto const& row : rows) {
    SCOPED_TRACE(row.name);
    AgentSandbox test;
    test.powerOn();
    test.recordTraces("Card");
    // Readiness without a request moves nothing, whether its value is known or not. The entry is
    // left at 4, so every row that writes to or removes this card's entry makes a real change.
    for (auto const beforehand : {PowerOffReady::ready, PowerOffReady{4}}) {
      fuseOf(test).powerOffReadyIs(firstCard, beforehand);
      test.settle();
    }
    ASSERT_THAT(test.statesEntered(), IsEmpty());

    test.chassis.requestPowerOff(firstCard);
    test.loop.runFor(1);
    row.change(fuseOf(test));
    EXPECT_THAT(test.timeUntil(poweredOffReadyToBeTurnedOn), about(row.early ? 0 : 4));
    EXPECT_THAT(test.traces,
                Contains("1 Fabric1 handlePowerOffReady: Fabric1 ready to power off controllers")
                    .Times(row.early));
  }
}

TEST_F(PowerOffRequest, ThatIsWithdrawnOnTheWayDownStillTakesTheCardAllTheWay) {
  auto const& card = powerOn();
  chassis.requestPowerOff(firstCard);
  loop.runFor(1);
  // One second has passed, and the card still goes down after the other four. With the request
  // gone, it then goes on to waitToPowerOn and comes up in the usual time.
  chassis.withdrawPowerOff(firstCard);
  EXPECT_THAT(timeUntil(waitToPowerOn), about(4));
  EXPECT_FALSE(mainPowerOn(card));
  EXPECT_THAT(timeUntil(poweredOn), about(powerOnTime));
}

// A card that has not yet been on has no work to finish, so the five-second wait is left out in
// each of these states, and so is the log.
TEST(PowerOffRequestOnTheWayUp, StopsANewCardAtOnceAndWithoutALog) {
  for (auto const state : {waitForStandbyDomainConfig, waitToPowerOn, ecbOn, turnOnPowerController,
                           waitForPcieAndOrdo, setPcieSwitchConfigAsReadyToBeConfigured}) {
    SCOPED_TRACE(state);
    AgentSandbox test;
    auto const& card = test.insert();
    ASSERT_TRUE(test.runUntil(state));
    test.chassis.requestPowerOff(firstCard);
    EXPECT_THAT(test.timeUntil(poweredOffReadyToBeTurnedOn), about(0));
    // The card has to stay off and silent for as long as the request stands, not just at the
    // moment it gets there.
    test.loop.runFor(test.patience);
    EXPECT_THAT(test.logs, IsEmpty());
    EXPECT_FALSE(mainPowerOn(card));

    test.chassis.withdrawPowerOff(firstCard);
    EXPECT_THAT(test.timeUntil(poweredOn), about(powerOnTime));
  }
}

TEST_F(PowerOffRequest, LeavesACardWithoutStandbyPowerAlone) {
  // Holding ready low keeps the card in waitForStandbyDomainConfig. The test above passes through
  // the same state, but there the configuration does become ready, and the request is then acted
  // on.
  insert().hold(Signal::ready, false);
  chassis.requestPowerOff(firstCard);
  EXPECT_TRUE(logsNothing());
  EXPECT_EQ(driver()->state(), waitForStandbyDomainConfig);
}

TEST_F(PowerOffRequest, LeavesAFailedCardAsItIsButHoldsBackItsRetryAndAnyCycle) {
  auto& card = insert();
  // Without its SMBus enable the card cannot finish its way up and ends in powerFailed.
  card.hold(Signal::smbusEnable, false);
  ASSERT_TRUE(runUntil(powerFailed));
  recordTraces("Card");
  chassis.requestPowerOff(firstCard);
  // The settle lets the driver take in the request before the cycle is asked for and the fault is
  // cleared. From then on nothing but the request keeps the card from a retry.
  settle();
  chassis.requestPowerCycle(firstCard);
  card.releaseAll();
  EXPECT_TRUE(logsNothing());
  EXPECT_THAT(statesEntered(), IsEmpty());
  EXPECT_EQ(card.state(), CardState::powerOnFailed);
  // The request does not take the power from a failed card; it just prevents the next attempt.
  EXPECT_TRUE(mainPowerOn(card));

  chassis.withdrawPowerOff(firstCard);
  // No further delay is added: the retry begins as soon as the request is withdrawn.
  EXPECT_THAT(timeUntil(poweredOn), about(powerOnTime));
}

TEST_F(PowerOffRequest, MeansNothingWithoutAReasonOrToACardWithoutEcbPins) {
  powerOn();
  powerOn({.withoutPins = {Signal::ecbOn1, Signal::ecbOn2}}, otherCard);
  loop.runFor(patience);
  recordTraces("Card");
  // An entry with an empty reason is traced as no request at all. The other card has a real one,
  // but without its ECB pins it does nothing, which is why a single trace is expected for both.
  fuseOf(*this).powerOffRequestedIs(firstCard, "");
  chassis.requestPowerOff(otherCard);
  EXPECT_TRUE(logsNothing());
  EXPECT_THAT(traces, ElementsAre("5 Fabric1 CardDriver handlePowerOffRequested(1) "));
}

TEST_F(PowerOffRequest, ReopensAPortThatNothingOnTheWayUpWouldOnceTheCardIsOff) {
  // The request is there before the card, which is therefore stopped on its first way up and never
  // had its port closed by a shutdown.
  chassis.requestPowerOff(firstCard);
  // The bridge does not name the card, so the way up does not find it to reopen the port. That
  // leaves the driver to do it when the card is off.
  auto const bridge = insert({.bridgeNamesCard = false}).pcieSwitch()->supervisorBridge;
  ASSERT_TRUE(runUntil(poweredOffReadyToBeTurnedOn));
  EXPECT_EQ(bridge->resetBridge(), 0) << "for a card that has never been on";
  chassis.withdrawPowerOff(firstCard);
  ASSERT_TRUE(runUntil(poweredOn));

  recordTraces("Card");
  chassis.requestPowerOff(firstCard);
  settle();
  EXPECT_TRUE(bridge->disableDownstreamPort());
  ASSERT_TRUE(runUntil(poweredOffReadyToBeTurnedOn));
  EXPECT_THAT(traces, Contains("4 Fabric1 Enabling manually disabled downstream port"));
  // The port was disabled when the request came, and the bridge is reset once the card is off. The
  // count was still 0 after the stop before the first power-on.
  EXPECT_EQ(bridge->resetBridge(), 1);

  chassis.withdrawPowerOff(firstCard);
  EXPECT_THAT(timeUntil(poweredOn), about(powerOnTime));
}

TEST_F(PowerOffRequest, ReopensNoPortForACardWithoutASwitch) {
  // There is no bridge to close or reopen, but the card still gets its full five seconds.
  powerOn({.pcieSwitch = false});
  recordTraces("Card");
  chassis.requestPowerOff(firstCard);
  EXPECT_THAT(timeUntil(poweredOffReadyToBeTurnedOn), about(5));
  EXPECT_THAT(traces, Not(Contains(testing::HasSubstr("Enabling manually disabled"))));
}

TEST(PowerCycleRequest, IsServedOnlyIfItIsNewerThanTheLastChangeOfState) {
  // An eighth is exact in binary, so the row with the same time tests true equality. That row is
  // refused: a request has to be strictly newer.
  constexpr Vek::Seconds lastChange = 1003.125;
  struct {
    Vek::Seconds time;
    char const* trace;
    bool served = false;
  } const rows[] = {
      {1003.12500001, "1003.12500001", true},
      {lastChange, "1003.125, last card state change time is 1003.125"},
      {0, "0, last card state change time is 1003.125"},
      {Vek::never, "inf, last card state change time is 1003.125"},
      {std::nan(""), "nan, last card state change time is 1003.125"},
  };
  for (auto const& row : rows) {
    SCOPED_TRACE(row.trace);
    AgentSandbox test;
    // The time is set after the card has come up, as powering on is itself a change of state and
    // would overwrite it.
    test.powerOn().status()->lastCardStateChangeTimeIs(lastChange);
    test.logs.clear();
    test.recordTraces("Card");

    // A time later by a hundred-millionth is served. Infinity is refused although it compares as
    // greater, and so is NaN, which compares as neither.
    fuseOf(test).powerCycleRequestedIs(firstCard, row.time);
    if (row.served) {
      EXPECT_TRUE(test.logsAfter(powerOnTime, withLabel("Card Fabric1 has been powered on.")));
    }
    EXPECT_TRUE(test.logsNothing());
    EXPECT_THAT(test.traces, Contains("5 Fabric1 CardDriver handlePowerCycleRequested at " +
                                      std::string(row.trace)));
  }
}

using FuseRequests = AgentTest;

TEST_F(FuseRequests, ToCycleACardOnItsWayUpAreDropped) {
  insert();
  // After two and a half seconds the card is in waitForPcieAndOrdo, the state that the trace below
  // names.
  loop.runFor(2.5);
  recordTraces("Card");
  chassis.requestPowerCycle(firstCard);
  loop.runFor(patience);
  EXPECT_THAT(traces, Contains("5 Fabric1 CardDriver handlePowerCycleRequested ignored because "
                               "driver state is waitForPcieAndOrdo"));
  // The request is dropped, not put off: even after the card has had time to come up, no bringUp
  // follows.
  EXPECT_THAT(statesEntered(), Not(Contains(bringUp)));
}

TEST_F(FuseRequests, ThatArriveTogetherReachEachTheirOwnCardOnce) {
  for (auto card : {"Off1", "Off2", "Cycled1", "Cycled2", "Bystander"}) insert({}, card);
  ASSERT_TRUE(runUntilAllOn());
  recordTraces("Card");
  // A second passes so that the cycle requests are newer than the cards' last change of state.
  // Otherwise they would be refused.
  loop.runFor(1);

  // All four entries are written before the loop runs, so each driver has to find its own among
  // changes that arrive together.
  for (auto card : {"Off1", "Off2"}) chassis.requestPowerOff(card);
  for (auto card : {"Cycled1", "Cycled2"}) chassis.requestPowerCycle(card);
  loop.runFor(60);
  // Every driver looks at its own entry again, which still stands.
  for (auto card : {"Absent1", "Absent2"}) chassis.requestPowerCycle(card);
  loop.runFor(60);
  // This time a single entry changes, where the two before it arrived as one change. Neither may
  // cause another cycle.
  chassis.requestPowerCycle("Absent1");
  loop.runFor(60);

  for (auto card : {"Off1", "Off2"}) EXPECT_EQ(chassis.card(card).state(), CardState::poweredOff);
  for (auto card : {"Cycled1", "Cycled2"}) {
    // Each cycled card comes back exactly once. Its old entry is by now older than its last change
    // of state, so looking at it again has no effect.
    EXPECT_THAT(statesEntered(card), Contains(poweredOn).Times(1));
  }
  EXPECT_THAT(statesEntered("Bystander"), IsEmpty());
}

TEST_F(FuseRequests, InAnotherFuseAreServedAtOnceAndPowerOffComesFirst) {
  powerOn();
  settle();
  // Each fuse is filled before the driver gets it, so there are no later changes to hear and its
  // entries must be read on arrival. The cycle is stamped with the present time to be new enough.
  auto const fuseWith = [](Vek::String8 const& powerOffReason) {
    auto fuse = Vek::make<SoftwareFuse>("another");
    fuse->powerOffRequestedIs(firstCard, powerOffReason);
    fuse->powerOffReadyIs(firstCard, PowerOffReady::ready);
    fuse->powerCycleRequestedIs(firstCard, Vek::now());
    return fuse;
  };
  // An empty reason is no request, so the cycle is served, and within the call: the driver has
  // already passed through bringUp.
  driver()->powerFuseIs(fuseWith(""));
  EXPECT_EQ(driver()->previousState(), bringUp);

  ASSERT_TRUE(runUntil(poweredOn));
  settle();
  recordTraces("Card");
  driver()->powerFuseIs(fuseWith("repair"));
  // The power-off is looked at first and changes the state. The cycle in the same fuse then meets
  // aboutToBePoweredOff and is ignored.
  EXPECT_THAT(statesEntered(), ElementsAre(aboutToBePoweredOff));
  EXPECT_THAT(traces, Contains(testing::EndsWith("because driver state is aboutToBePoweredOff")));
}

}  // namespace
}  // namespace Testing
