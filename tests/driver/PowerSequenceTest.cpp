// The way up: its order, its timing, its time-outs, and the cards that need not take it.
#include "driver/Parking.h"
#include "platform/hardware/Supervisor.h"
#include "support/Writes.h"

namespace Testing {
namespace {

using enum Bayward::PcieCardDriver::DriverState;
using testing::Contains;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::IsEmpty;
using testing::StartsWith;

using States = std::vector<DriverState>;
using PowerSequence = AgentTest;

// The steps up to waitForPcieAndOrdo are the same for all four cards, even for those without
// controllers. What follows depends on the makeup: ordoPciHotpluggable moves takeOrdoOutOfReset
// behind the switch's step, a missing clkReset pin drops takePciePllOutOfReset, and a card without
// a switch is on at once.
TEST(PowerSequenceStates, DependOnWhatTheCardIsMadeOf) {
  States const powerSteps = {unknown,
                             waitForStandbyDomainConfig,
                             readyToPowerOn,
                             bringUp,
                             waitForNoPreMainPowerDomainConfig,
                             waitForPowerControllerInBringup,
                             waitAfterEcbOff,
                             waitToPowerOn,
                             ecbOn,
                             waitForPointOfLoadsToPowerOn,
                             turnOnPowerController,
                             enableSmbus,
                             waitForPreMainPowerDomainConfig,
                             waitForPcieAndOrdo};
  struct {
    Sim::CardMakeup makeup;
    States pcieSteps;
  } const rows[] = {
      {{.ordoPciHotpluggable = false},
       {takePciePllOutOfReset, waitForPciePllToLock, takePcieOutOfReset, takeOrdoOutOfReset,
        setPcieSwitchConfigAsReadyToBeConfigured, runFpgaUpgrade, runFpgaReconfig, poweredOn}},
      {{.ordoPciHotpluggable = true},
       {takePciePllOutOfReset, waitForPciePllToLock, takePcieOutOfReset,
        setPcieSwitchConfigAsReadyToBeConfigured, takeOrdoOutOfReset, runFpgaUpgrade,
        runFpgaReconfig, poweredOn}},
      {{.withoutPins = {Signal::ecbOn2, Signal::clkReset, Signal::fpgaReset, Signal::smbusEnable,
                        Signal::fpgaProgram, Signal::port1Upstream, Signal::pcieFatalErr,
                        Signal::tempAlert, Signal::dpmAlert, Signal::ejectorClosed},
        .controllers = 0,
        .pointsOfLoad = 0},
       {waitForPciePllToLock, takePcieOutOfReset, takeOrdoOutOfReset,
        setPcieSwitchConfigAsReadyToBeConfigured, runFpgaUpgrade, runFpgaReconfig, poweredOn}},
      {{.controllers = 0, .pcieSwitch = false}, {poweredOn}},
  };
  for (auto const& row : rows) {
    SCOPED_TRACE(&row - rows);
    AgentSandbox test;
    test.recordTraces("Card");
    test.powerOn(row.makeup);
    // Runs on after the card is on, so that a state entered later or a second message would spoil
    // the exact comparisons below.
    test.loop.runFor(test.patience);

    auto expected = powerSteps;
    expected.insert(expected.end(), row.pcieSteps.begin(), row.pcieSteps.end());
    EXPECT_THAT(test.statesEntered(), ElementsAreArray(expected));
    EXPECT_THAT(test.loggedTexts("HARDWARE_CARD_POWERED_ON"),
                ElementsAre("Card Fabric1 has been powered on. model: BW-FABRIC rev: 01.00 "
                            "serial number: SN-Fabric1"));
  }
}

TEST_F(PowerSequence, SwitchesOnFromTheBreakersToTheLinkAndOffTheOtherWayRound) {
  // In slot 2 the sequence writes 1 to port1Upstream, which the list below expects.
  Fru::slotIdIs(2);
  auto& card = insert({.fpgas = {{.upgradable = false}}});
  Writes writes(card);
  // The pin starts at 1, so the sequence's 0, 1, 0 begins with a real change. The take that
  // follows drops this write from the record.
  card.pinConfig(Signal::fpgaProgram)->valueIs(1);
  writes.take();

  ASSERT_TRUE(runUntil(poweredOn));
  // The first writes put everything into its off state before the breakers close. The link comes
  // last: the switch leaves reset after the card's own resets, and the port opens only after that.
  EXPECT_THAT(writes.take(),
              ElementsAre("portDisabled 1", "Fabric1-Controller0 off", "Fabric1-Controller1 off",
                          "port1Upstream 1", "state poweredOff", "ecbOn1 1", "ecbOn2 1",
                          "state poweringOn", "Fabric1-Controller0 on", "Fabric1-Controller1 on",
                          "smbusEnable 1", "fpgaProgram 0", "fpgaProgram 1", "fpgaProgram 0",
                          "clkReset 0", "pcieReset 0", "fpgaReset 0", "switchInReset 0",
                          "portDisabled 0", "state poweredOn", "fpgaRunning 1"));
  // The three are poweredOff, poweringOn and poweredOn, as in the writes above.
  EXPECT_EQ(card.status()->cardStateChanges(), 3);
  EXPECT_EQ(card.status()->lastCardStateChangeTime(), Vek::now());

  // Entering bringUp does most of the way down within this call, with no loop run in between. The
  // breakers are opened only by the later steps, so main power outlasts the controllers' switching
  // off.
  driver()->doSetState(bringUp);
  EXPECT_THAT(writes.take(),
              ElementsAre("portDisabled 1", "switchInReset 1", "pcieReset 1", "fpgaReset 1",
                          "fpgaRunning 0", "clkReset 1", "smbusEnable 0", "Fabric1-Controller0 off",
                          "Fabric1-Controller1 off", "state poweredOff"));
  ASSERT_TRUE(runUntil(waitToPowerOn));
  EXPECT_THAT(writes.take(), ElementsAre("ecbOn1 0", "ecbOn2 0"));
}

TEST_F(PowerSequence, PausesForPcieAndForThePll) {
  insert();
  // Runs up to the state and then until the driver leaves it. If it stays, the run ends with
  // patience, and the comparison fails instead of hanging.
  auto const timeSpentIn = [&](DriverState state) {
    EXPECT_TRUE(runUntil(state));
    auto const entered = elapsed();
    loop.runFor(patience, [&] { return driver()->state() != state; });
    return elapsed() - entered;
  };
  EXPECT_NEAR(timeSpentIn(waitForPcieAndOrdo), 1.0, 1e-6);
  EXPECT_NEAR(timeSpentIn(waitForPciePllToLock), 0.1, 1e-6);
}

TEST_F(PowerSequence, SwitchesCardsOnASecondApartAndNoneWithinTwoSeconds) {
  std::vector<Vek::Seconds> switchedOn;
  chassis.cardStateSinkIs([&](auto const&, CardState state) {
    if (state == CardState::poweringOn) switchedOn.push_back(elapsed());
  });
  for (char const* name : {"Fabric1", "Fabric2", "Fabric3"}) insert({}, name);
  loop.runFor(2.5);
  insert({}, "Fabric4");
  loop.runFor(7.5);
  insert({}, "Fabric5");
  ASSERT_TRUE(runUntilAllOn());
  EXPECT_THAT(switchedOn, ElementsAre(about(2), about(3), about(4), about(5), about(12)));
}

// What the card has published decides. Only poweredOn without a request to power off is taken over
// as it is; the other named states lead through a full power cycle. The raw value 6 leaves the
// driver in readyToPowerOn, where it touches nothing.
TEST(PowerSequenceTakeOver, WritesNothingToARunningCardAndStartsAnyOtherAfresh) {
  struct {
    CardState published;
    DriverState goesTo;
    bool powerOffRequested = false;
  } const rows[] = {
      {CardState::poweredOn, poweredOn},
      {CardState::poweredOn, waitForPowerControllerInPoweredOffByUser, true},
      {CardState::unknown, waitForNoPreMainPowerDomainConfig},
      {CardState::poweredOff, waitForNoPreMainPowerDomainConfig},
      {CardState::powerOnFailed, waitForNoPreMainPowerDomainConfig},
      {CardState::poweringOn, waitForNoPreMainPowerDomainConfig},
      {CardState::upgradingFpga, waitForNoPreMainPowerDomainConfig},
      {CardState{6}, readyToPowerOn},
  };
  for (auto const& row : rows) {
    SCOPED_TRACE(&row - rows);
    AgentSandbox test;
    auto& card = test.powerOn({.fpgas = {{}}});
    // The agent has to be stopped before the status is changed, or the running driver could react
    // to it.
    test.chassis.stopAgent();
    card.status()->stateIs(row.published);
    if (row.powerOffRequested) test.chassis.requestPowerOff(firstCard);
    // The count is read and the recorder made after the test's own change of state, so that
    // neither includes it.
    auto const changes = card.status()->cardStateChanges();
    Writes writes(card);

    test.chassis.restartAgent();
    // Checked before the loop runs, so this is the state chosen on taking over and not one reached
    // later.
    EXPECT_EQ(test.driver()->state(), row.goesTo);
    test.loop.runFor(test.patience);
    if (row.goesTo == poweredOn || row.goesTo == readyToPowerOn) {
      EXPECT_THAT(writes.take(), IsEmpty());
      EXPECT_EQ(card.status()->cardStateChanges(), changes);
    } else {
      EXPECT_THAT(writes.take(), Contains("ecbOn1 0"));
      EXPECT_EQ(card.state(), row.powerOffRequested ? CardState::poweredOff : CardState::poweredOn);
    }
  }
}

TEST(PowerSequenceWaits, EachEndInAFailureAtItsDeadlineWhichSimulationStretches) {
  struct {
    DriverState waitsIn;
    // The link's step waits through two deadlines: 120 seconds, or 600 in simulation, against 60
    // and 300 for the others.
    int timeouts = 1;
  } const rows[] = {
      {waitForNoPreMainPowerDomainConfig},
      {waitForPowerControllerInBringup},
      {waitForPowerControllerInPoweredOffByUser},
      {waitAfterEcbOff},
      {ecbOn},
      {waitForPointOfLoadsToPowerOn},
      {turnOnPowerController},
      {enableSmbus},
      {waitForPreMainPowerDomainConfig},
      {takePciePllOutOfReset},
      {takePcieOutOfReset},
      {setPcieSwitchConfigAsReadyToBeConfigured, 2},
      {takeOrdoOutOfReset},
  };
  for (auto const& row : rows) {
    for (bool const simulation : {false, true}) {
      SCOPED_TRACE(testing::Message() << row.waitsIn << (simulation ? " in simulation" : ""));
      AgentSandbox test;
      // Set before the card is inserted, so the whole sequence runs with it.
      if (simulation) test.setEnvironment("SIMULATION_VMID");
      parkIn(test, row.waitsIn);
      auto const entered = test.elapsed();

      ASSERT_TRUE(test.runUntil(powerFailed));
      EXPECT_EQ(test.driver()->previousState(), row.waitsIn);
      EXPECT_THAT(test.elapsed() - entered, about(row.timeouts * (simulation ? 300 : 60)));
    }
  }
}

// The answer comes after 59 seconds, one before the deadline of 60, and the rest of the way has to
// follow within 5. The wait in waitForPowerControllerInPoweredOffByUser is left out, as it does
// not lead to poweredOn.
TEST(PowerSequenceWaits, EachEndWhenALateAnswerComes) {
  for (auto const state :
       {waitForStandbyDomainConfig, waitForNoPreMainPowerDomainConfig,
        waitForPowerControllerInBringup, waitAfterEcbOff, ecbOn, waitForPointOfLoadsToPowerOn,
        turnOnPowerController, enableSmbus, waitForPreMainPowerDomainConfig, takePciePllOutOfReset,
        takePcieOutOfReset, setPcieSwitchConfigAsReadyToBeConfigured, takeOrdoOutOfReset}) {
    SCOPED_TRACE(state);
    AgentSandbox test;
    auto& card = parkIn(test, state);
    test.loop.runFor(59);
    card.releaseAll();
    EXPECT_TRUE(test.runUntil(poweredOn, firstCard, 5));
  }
}

// Here a pin lacks only its config or only its status. That counts as no answer, so the wait goes
// on to its deadline, unlike for pins listed in withoutPins, such as smbusEnable in the first
// table, which the sequence passes over.
TEST(PowerSequenceWaits, AreNotEndedByAPinThatTheCardLacks) {
  struct {
    Sim::CardMakeup makeup;
    DriverState waitsIn;
  } const rows[] = {
      {{.withoutPinConfigs = {Signal::powerGood}}, waitForStandbyDomainConfig},
      {{.withoutPinStatuses = {Signal::powerGood}}, waitForStandbyDomainConfig},
      {{.withoutPinStatuses = {Signal::smbusEnable}}, enableSmbus},
      {{.withoutPinConfigs = {Signal::pcieReset}}, waitForPreMainPowerDomainConfig},
      {{.withoutPinStatuses = {Signal::pcieReset}}, waitForPreMainPowerDomainConfig},
      {{.withoutPinStatuses = {Signal::clkReset}}, waitForPreMainPowerDomainConfig},
      {{.withoutPinStatuses = {Signal::fpgaReset}}, waitForPreMainPowerDomainConfig},
      {{.withoutPinStatuses = {Signal::pcieFatalErr}}, waitForPreMainPowerDomainConfig},
  };
  for (auto const& row : rows) {
    SCOPED_TRACE(&row - rows);
    AgentSandbox test;
    test.recordTraces("Card");
    test.insert(row.makeup);
    // The steps after the breakers begin some 2 seconds after insertion, so their deadlines fall
    // after 59 and before 69 seconds.
    test.loop.runFor(59);
    EXPECT_EQ(test.driver()->state(), row.waitsIn);
    test.loop.runFor(10);
    // The wait for the standby domain has no deadline: the card stays there for as long as the
    // answer is missing.
    EXPECT_EQ(test.driver()->state(),
              row.waitsIn == waitForStandbyDomainConfig ? row.waitsIn : powerFailed);
  }
}

TEST_F(PowerSequence, WaitsForPowerGoodAsWellAsForTheControllers) {
  auto& card = insert();
  card.hold(Signal::powerGood, Hardware::Gpio::notRead);
  // Within the step's 60 seconds, so the driver is still waiting and has not failed.
  loop.runFor(30);
  EXPECT_EQ(driver()->state(), turnOnPowerController);
  card.releaseAll();
  EXPECT_TRUE(runUntil(poweredOn, firstCard, 5));
}

TEST_F(PowerSequence, TakesOnlyTheNextGenerationOfThePreMainDomainAlsoWhereItWraps) {
  auto& card = insert();
  // This is the largest 32-bit value, so the generation that the driver waits for next is 0.
  card.config()->pcieReadyGenerationId = 4294967295;
  ASSERT_TRUE(runUntil(waitToPowerOn));
  // Set back by one, the domain becomes ready under a number that is not the expected one.
  // Readiness alone must not end the wait, as the two checks after the run show.
  card.config()->pcieReadyGenerationId -= 1;
  loop.runFor(30);
  EXPECT_TRUE(card.config()->pcieReady());
  EXPECT_EQ(driver()->state(), waitForPreMainPowerDomainConfig);

  // Dropping and regaining readiness brings the number to 0, the expected one after the wrap, and
  // the sequence goes on.
  card.hold(Signal::pcieReady, false);
  card.release(Signal::pcieReady);
  EXPECT_EQ(card.config()->pcieReadyGenerationId, 0);
  EXPECT_TRUE(runUntil(poweredOn, firstCard, 5));
}

TEST_F(PowerSequence, OpensTheSupervisorsPortOnlyToASwitchInNtMode) {
  auto& card = insert();
  card.hold(Signal::ntModeConfigured, false);
  loop.runFor(30);
  // The port is still closed although the card has had 30 seconds; the mode is all that is
  // missing, as the quick finish after the release shows.
  EXPECT_TRUE(card.pcieSwitch()->supervisorBridge->disableDownstreamPort());
  card.releaseAll();
  EXPECT_TRUE(runUntil(poweredOn, firstCard, 1));
}

TEST_F(PowerSequence, OnlyTracesAWrongUpstreamPort) {
  recordTraces("Card");
  // The pin reads 1 against what was written to it; the driver notes this in a trace and powers
  // the card on all the same.
  insert().hold(Signal::port1Upstream, true);
  EXPECT_TRUE(runUntil(poweredOn, firstCard, 5));
  EXPECT_THAT(traces, Contains("1 Fabric1 P1Upstream pin value is wrong (1)"));
}

TEST(PowerSequenceWithoutEcbPins, CountsTheCardAsOnWhateverTheFuseSays) {
  Sim::CardMakeup const makeups[] = {{.withoutPinConfigs = {Signal::ecbOn1}},
                                     {.withoutPinStatuses = {Signal::ecbOn1}},
                                     {.withoutPinStatuses = {Signal::ecbOn2}}};
  for (auto const& makeup : makeups) {
    SCOPED_TRACE(&makeup - makeups);
    AgentSandbox test;
    // The request comes before the insertion, so a driver able to switch this card would keep it
    // off. Without both breaker pins it cannot, and the one write it makes is to publish
    // poweredOn.
    test.chassis.requestPowerOff(firstCard);
    Writes writes(test.insert(makeup));
    test.loop.runFor(test.patience);
    EXPECT_THAT(writes.take(), ElementsAre("state poweredOn"));
  }
}

// Each row parks the card in a state and then forces a step whose condition does not hold, such as
// ecbOn while a breaker still reads as on. With a power-off request pending the way out is
// poweredOffByUser, otherwise powerFailed.
TEST(PowerSequencePreconditions, ThatAreBrokenLeadToASafeStateWithoutSwitchingOn) {
  struct {
    DriverState from;
    DriverState entering;
    DriverState goesTo;
    Sim::CardMakeup makeup = {};
  } const rows[] = {
      {poweredOffReadyToBeTurnedOn, bringUp, poweredOffByUser},
      {poweredOffReadyToBeTurnedOn, poweredOn, poweredOffByUser},
      {waitAfterEcbOff, ecbOn, powerFailed},
      {waitToPowerOn, waitForPcieAndOrdo, powerFailed},
      {waitToPowerOn, takePciePllOutOfReset, powerFailed, {.withoutPins = {Signal::clkReset}}},
  };
  for (auto const& row : rows) {
    SCOPED_TRACE(row.entering);
    AgentSandbox test;
    // The recorder and the traces start only after parking, so that they hold nothing but the
    // effects of the forced step.
    Writes writes(parkIn(test, row.from, row.makeup));
    test.recordTraces("Card");
    test.driver()->doSetState(row.entering);

    // Entry 0 is the forced state itself and entry 1 the one that it was turned into.
    EXPECT_EQ(test.statesEntered().at(1), row.goesTo);
    EXPECT_THAT(test.traces, Contains(StartsWith("1 Fabric1 cannot enter ")));
    // Either write may be absent, but any other, such as one to a breaker or a controller, fails
    // the test.
    EXPECT_THAT(writes.take(), testing::IsSubsetOf({"portDisabled 1", "state powerOnFailed"}));
  }
}

TEST_F(PowerSequence, FailsOnASupervisorInNeitherSlot) {
  // Both values lie just outside the valid slots, 1 and 2. The driver cannot tell which way
  // port1Upstream has to go, so it fails in bringUp and leaves the pin at 0.
  for (std::uint32_t const slot : {0, 3}) {
    Fru::slotIdIs(slot);
    auto& card = insert();
    ASSERT_TRUE(runUntil(powerFailed));
    EXPECT_EQ(driver()->previousState(), bringUp);
    EXPECT_EQ(card.pinConfig(Signal::port1Upstream)->value(), 0);
  }
}

TEST_F(PowerSequence, DoesNotOverrideAPowerOffRequestAtTheEndOfAHardReset) {
  Writes writes(parkIn(*this, poweredOffReadyToBeTurnedOn, {.withoutPins = {Signal::powerCycle}}));
  // Forces the reset on a card that is off by request. Without the powerCycle pin the card stays
  // in its slot throughout, and the request still stands when the reset ends.
  driver()->doSetState(hardReset);
  loop.runFor(patience);
  EXPECT_EQ(driver()->state(), poweredOffReadyToBeTurnedOn);
  EXPECT_THAT(writes.take(), ElementsAre("portDisabled 1"));
}

TEST_F(PowerSequence, ForgetsFailuresOnceTheCardIsOnButNotTheFreeRetryOfTheLink) {
  insert();
  auto const resets = root()->reactor()->hardResetCount(firstCard);
  resets->countIs(2);
  driver()->powerFailedRetryCountIs(1);
  // Marks the free retry as spent. Powering on clears the other two counts but not this one, so a
  // link that keeps failing after each success does not get a silent attempt every time.
  driver()->powerFailedDueToPcieCountIs(1);
  ASSERT_TRUE(runUntil(poweredOn));
  EXPECT_EQ(resets->count(), 0);
  EXPECT_EQ(driver()->powerFailedRetryCount(), 0);
  EXPECT_EQ(driver()->powerFailedDueToPcieCount(), 1);
}

TEST_F(PowerSequence, IsNotRestartedByAChangeToTheStateThatItIsIn) {
  parkIn(*this, ecbOn);
  // Ten seconds remain of the step's 60. The two calls below must not start them again, so the
  // time-out is due within the run of 10 that follows them.
  loop.runFor(50);
  recordTraces("Card");
  driver()->doSetState(ecbOn);
  driver()->stateIs(ecbOn);
  EXPECT_EQ(driver()->previousState(), waitToPowerOn);
  loop.runFor(10);
  // Keeps the four traces that matter and drops what the failure's handling adds. Were there
  // fewer, the empty entries added would fail the comparison.
  traces.resize(4);
  EXPECT_THAT(traces, ElementsAre("3 Fabric1 doSetState ecbOn -> ecbOn",
                                  "2 Fabric1 handleTimeout in state ecbOn",
                                  "3 Fabric1 doSetState ecbOn -> powerFailed",
                                  "4 Fabric1 handleState powerFailed"));
}

TEST_F(PowerSequence, DoesNothingInAStateThatItNeverEntersItself) {
  Writes writes(powerOn());
  for (auto const state : {runMbConfig, resetPcieAndPellams, DriverState{32}}) {
    // Sets the state directly, without the checks and actions of doSetState; not even the previous
    // state changes, which is still the last step before poweredOn.
    driver()->stateIs(state);
    driver()->handleTimeout();
    EXPECT_EQ(driver()->state(), state);
  }
  EXPECT_EQ(driver()->previousState(), runFpgaReconfig);
  EXPECT_THAT(writes.take(), IsEmpty());
}

}  // namespace
}  // namespace Testing
