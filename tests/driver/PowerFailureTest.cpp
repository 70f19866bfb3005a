// Cards that fail to power on, overheat or lose power: what is logged, when, and what follows.
#include "support/AgentTest.h"

namespace Testing {
namespace {

using enum Bayward::PcieCardDriver::DriverState;
using Hardware::PowerController::RequestedState;
using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::Not;

using PowerFailure = AgentTest;

constexpr char const* pointsOfLoadStep = "waitForPointOfLoadsToPowerOn";
constexpr char const* linkStep = "setPcieSwitchConfigAsReadyToBeConfigured";

// How long an attempt lasts that fails in each of the two.
constexpr Vek::Seconds pointsOfLoadAttempt = 2 + 60;
// The wait for the link runs through two deadlines of 60 seconds before it fails, where the other
// steps have one.
constexpr Vek::Seconds linkAttempt = powerOnTime + 120;

// The text says "minutes" for 1 as well, so the first retry reads "in 1 minutes".
std::string willRetry(std::string const& state, int minutes) {
  return withLabel("Card Fabric1 failed to power on in state " + state + ", will retry in " +
                   std::to_string(minutes) + " minutes.");
}

// By default the third failure is the last, as two retries come after the first. The count is 64
// bits wide so that RetryCount can expect 4294967296 attempts without wrapping to 0.
std::string givenUp(std::string const& state, std::uint64_t attempts = 3) {
  return withLabel("Card Fabric1 failed to power on in state " + state + " " +
                   std::to_string(attempts) + " times. No longer retrying.");
}

std::string wasReset(std::string const& state) {
  return "Card Fabric1 in state " + state + " was reset due to multiple failed power on attempts.";
}

// Each attempt of such a card fails in waitForPointOfLoadsToPowerOn, until the test calls
// releaseAll on the card returned. The makeup is taken by value because the flag that allows hard
// resets is set here, whatever the caller passed.
Sim::Card& insertHopeless(AgentSandbox& test, Sim::CardMakeup makeup = {}) {
  makeup.powerCycleStandbyDomainOnFailure = true;
  auto& card = test.insert(makeup);
  card.hold(Signal::pointOfLoad, ControllerState::off);
  return card;
}

// Counts from now on only: the logs are cleared first, and what the run logs stays there for the
// caller to look at afterwards.
std::size_t hardResetsToCome(AgentSandbox& test) {
  test.logs.clear();
  test.loop.runFor(test.patience);
  return test.logged("HARDWARE_CARD_RESET").size();
}

// The first two failures put the switch back into reset and wait 60 and then 120 seconds; the
// third ends the retries. Each wait is measured up to the first step of the new attempt, so the
// next failure is due one whole attempt later.
TEST_F(PowerFailure, IsRetriedAfterOneMinuteAndAfterTwoAndThenLeftToTheOperator) {
  // This step comes after the switch has left reset.
  auto& card = insert({.ordoPciHotpluggable = true});
  card.hold(Signal::fpgaReset, true);
  // The step is reached after about powerOnTime, and its own deadline adds the 60 seconds.
  auto const attempt = powerOnTime + 60;

  for (int const minutes : {1, 2}) {
    ASSERT_TRUE(logsAfter(attempt, willRetry("takeOrdoOutOfReset", minutes)));
    EXPECT_EQ(card.state(), CardState::powerOnFailed);
    EXPECT_TRUE(card.pcieSwitch()->config->inReset());
    EXPECT_THAT(timeUntil(waitForNoPreMainPowerDomainConfig), about(60 * minutes));
  }
  ASSERT_TRUE(logsAfter(attempt, givenUp("takeOrdoOutOfReset")));
  EXPECT_TRUE(logsNothing());
  EXPECT_EQ(driver()->state(), powerFailed);
  EXPECT_EQ(card.state(), CardState::powerOnFailed);
  // Unlike the first two failures, the last leaves the switch out of reset. The bridge was not
  // reset in any of the three attempts, as this step is not the link's.
  EXPECT_FALSE(card.pcieSwitch()->config->inReset());
  EXPECT_EQ(card.pcieSwitch()->supervisorBridge->resetBridge(), 0);

  // A power cycle starts the count again, so the next failure is announced as the first, with one
  // minute to wait.
  chassis.requestPowerCycle(firstCard);
  EXPECT_TRUE(logsAfter(attempt, willRetry("takeOrdoOutOfReset", 1)));
}

// Four attempts fail here, but only three are logged. The first is the free one: it leaves a
// trace, the card stays published as poweringOn, and the count of retries does not move, so the
// second attempt's failure is announced with one minute and not with two.
TEST_F(PowerFailure, OfTheLinkIsRetriedOnceForFreeUntilTheDriverHasGivenUp) {
  recordTraces("Card");
  auto& card = insert();
  card.hold(Signal::inService, false);
  auto const& bridge = card.pcieSwitch()->supervisorBridge;

  EXPECT_THAT(timeUntil(powerFailed), about(linkAttempt));
  EXPECT_THAT(logs, IsEmpty());
  EXPECT_THAT(traces, Contains("4 Fabric1 Pcie linkup failed; retrying power on."));
  EXPECT_EQ(card.state(), CardState::poweringOn);
  EXPECT_TRUE(card.pcieSwitch()->config->inReset());
  EXPECT_EQ(bridge->resetBridge(), 1);

  // The 60 seconds are the pause after the free failure, which is as long as that after the first
  // counted one. The pause of 120 comes only before the last attempt.
  ASSERT_TRUE(logsAfter(60 + linkAttempt, willRetry(linkStep, 1)));
  ASSERT_TRUE(logsAfter(60 + linkAttempt, willRetry(linkStep, 2)));
  ASSERT_TRUE(logsAfter(120 + linkAttempt, givenUp(linkStep)));
  // One reset for each failure that a retry follows: the free one and the two announced. The
  // fourth failure, which gives up, adds none.
  EXPECT_EQ(bridge->resetBridge(), 3);

  settle();
  chassis.requestPowerCycle(firstCard);
  // Giving up has also restored the free retry: the first message comes only after two failed
  // attempts with a minute between them.
  EXPECT_TRUE(logsAfter(linkAttempt + 60 + linkAttempt, willRetry(linkStep, 1)));
}

TEST_F(PowerFailure, OfTheLinkIsNotFreeAfterAnotherFailure) {
  auto& card = insert();
  card.hold(Signal::pointOfLoad, ControllerState::off);
  ASSERT_TRUE(logsAfter(pointsOfLoadAttempt, willRetry(pointsOfLoadStep, 1)));
  // The release has to come before the new hold, as it would lift that one too.
  card.releaseAll();
  card.hold(Signal::inService, false);
  // The link's failure counts as the second at once, hence two minutes and no silent attempt in
  // between.
  EXPECT_TRUE(logsAfter(60 + linkAttempt, willRetry(linkStep, 2)));
}

TEST_F(PowerFailure, IsForgottenWhenTheCardPowersOnButTheFreeRetryStaysSpent) {
  auto& card = insert();
  card.hold(Signal::inService, false);
  // Two messages mean three failed attempts, the free one included. Stopping here matters: a
  // further failure would give up, and that restores the free retry.
  ASSERT_TRUE(runUntilLogged("HARDWARE_CARD_FAIL_TO_POWER_ON", 2));
  card.releaseAll();
  EXPECT_THAT(timeUntil(poweredOn), about(120 + powerOnTime));

  settle();
  card.hold(Signal::inService, false);
  chassis.requestPowerCycle(firstCard);
  // The announced minute shows that the count began anew; that the message comes after a single
  // attempt shows that the free retry did not.
  EXPECT_TRUE(logsAfter(linkAttempt, willRetry(linkStep, 1)));
}

TEST(RetryCount, HoweverLargeEndsTheRetries) {
  // From 30 on, the delay is a multiple of 2^32; from 1024 on, it is too large for a double.
  for (std::uint32_t const count : {2U, 27U, 30U, 64U, 1024U, 0xffffffffU}) {
    SCOPED_TRACE(count);
    AgentSandbox test;
    auto& card = test.insert();
    ASSERT_TRUE(test.runUntil(waitToPowerOn));
    test.driver()->powerFailedRetryCountIs(count);
    // Unlike a time-out, this failure leaves the step's deadline armed.
    card.hold(Signal::pointOfLoad, ControllerState::failed);
    // The suffix widens the sum: 0xffffffff + 1 is 4294967296 here, where 32 bits would give 0.
    EXPECT_THAT(test.loggedTexts("HARDWARE_CARD_FAIL_TO_POWER_ON_FINAL"),
                ElementsAre(givenUp("waitToPowerOn", count + 1ULL)));
    EXPECT_TRUE(test.logsNothing());
  }
}

TEST_F(PowerFailure, IsNotHandledOnACardThatHasNotFailed) {
  auto const* const cardSwitch = powerOn().pcieSwitch();
  // With this previous state the handler would take the failure for one of the link, which resets
  // switch and bridge. Only the current state, poweredOn, tells it otherwise.
  driver()->previousStateIs(setPcieSwitchConfigAsReadyToBeConfigured);
  driver()->handlePowerFailed();
  EXPECT_FALSE(cardSwitch->config->inReset());
  EXPECT_EQ(cardSwitch->supervisorBridge->resetBridge(), 0);
}

// Each round has three failures: two are announced as retries and the third brings a hard reset.
// After three resets the fourth round's third failure, the twelfth in all, is silent and final.
TEST(HardReset, FollowsTheThirdSixthAndNinthFailureButNotTheTwelfth) {
  struct {
    std::set<Signal> withoutPins;
    Vek::Seconds resetLasts;
    std::uint32_t insertions;
  } const rows[] = {{{}, Sim::Card::hardResetTime, 4}, {{Signal::powerCycle}, 60, 1}};

  for (auto const& row : rows) {
    // The difference is the row's index, which holds only while row is a reference into the array
    // and not a copy.
    SCOPED_TRACE(&row - rows);
    AgentSandbox test;
    auto const& card = insertHopeless(test, {.withoutPins = row.withoutPins});
    for (int resets = 0;; ++resets) {
      auto const pause = resets ? row.resetLasts : 0;
      ASSERT_TRUE(test.logsAfter(pause + pointsOfLoadAttempt, willRetry(pointsOfLoadStep, 1)));
      ASSERT_TRUE(test.logsAfter(60 + pointsOfLoadAttempt, willRetry(pointsOfLoadStep, 2)));
      // The loop ends before the twelfth failure, which falls into the silence checked below.
      if (resets == 3) break;
      ASSERT_TRUE(test.logsAfter(120 + pointsOfLoadAttempt, wasReset(pointsOfLoadStep)));
    }
    EXPECT_TRUE(test.logsNothing());
    EXPECT_EQ(test.driver()->state(), powerFailed);
    EXPECT_EQ(test.driver()->powerFailedRetryCount(), 0);
    EXPECT_EQ(card.state(), CardState::powerOnFailed);
    EXPECT_EQ(test.chassis.database().insertions, row.insertions);
  }
}

// Three resets are all that a card gets until it powers on. Taking it out and putting it back
// leaves them used up, while a card with another serial number in the same slot has its own three.
TEST_F(PowerFailure, EarnsNoMoreHardResetsByRemovalButByPoweringOnOrByAnotherCard) {
  auto& card = insertHopeless(*this);
  ASSERT_EQ(hardResetsToCome(*this), 3);

  card.presentIs(false);
  card.presentIs(true);
  // The two retries still take place, but the third failure brings neither a reset nor a message.
  EXPECT_EQ(hardResetsToCome(*this), 0);
  EXPECT_THAT(loggedTexts("HARDWARE_CARD_FAIL_TO_POWER_ON"),
              ElementsAre(willRetry(pointsOfLoadStep, 1), willRetry(pointsOfLoadStep, 2)));

  card.releaseAll();
  chassis.requestPowerCycle(firstCard);
  ASSERT_TRUE(runUntil(poweredOn));
  card.hold(Signal::pointOfLoad, ControllerState::off);
  EXPECT_EQ(hardResetsToCome(*this), 3);

  insertHopeless(*this, {.serialNumber = "SN-Spare"});
  EXPECT_EQ(hardResetsToCome(*this), 3);
}

TEST_F(PowerFailure, StartsAHardResetCountThatIsMissingAnew) {
  insertHopeless(*this);
  // The entry is deleted after the insertion and before the first failure, so the driver has to do
  // without it when it first needs the count.
  ASSERT_TRUE(root()->reactor()->hardResetCountDel(firstCard));
  EXPECT_EQ(hardResetsToCome(*this), 3);
}

TEST(HardReset, DoesNotOverrideAPendingPowerOffRequest) {
  for (auto const& withoutPins : {std::set<Signal>{}, {Signal::powerCycle}}) {
    SCOPED_TRACE(withoutPins.size());
    AgentSandbox test;
    test.recordTraces("Card");
    auto& card =
        test.insert({.withoutPins = withoutPins, .powerCycleStandbyDomainOnFailure = true});

    // A controller that stays on fails the way down as it does the way up.
    card.hold(Signal::controller, ControllerState::on);
    // Two failures are used up in bring-up, so the one after the request to power off is the third
    // and leads to the hard reset.
    ASSERT_TRUE(test.runUntilLogged("HARDWARE_CARD_FAIL_TO_POWER_ON", 2));
    ASSERT_TRUE(test.runUntil(waitForPowerControllerInBringup));
    test.chassis.requestPowerOff(firstCard);
    // The request starts a wait with its own 60 seconds, and the message names that wait and not
    // the one in bring-up.
    ASSERT_TRUE(test.logsAfter(60, wasReset("waitForPowerControllerInPoweredOffByUser")));

    card.releaseAll();
    EXPECT_TRUE(test.logsNothing());
    EXPECT_EQ(test.driver()->state(), poweredOffReadyToBeTurnedOn);
    // The traces go back to the insertion, so this covers the whole test: the breakers were not
    // switched on before, during or after the reset.
    EXPECT_THAT(test.statesEntered(), Not(Contains(ecbOn)));

    test.chassis.withdrawPowerOff(firstCard);
    EXPECT_THAT(test.timeUntil(poweredOn), about(powerOnTime));
  }
}

using OverTemperature = AgentTest;

TEST_F(OverTemperature, StopsTheControllersAtOnceAndMainPowerAMinuteLaterUntilItClears) {
  auto& card = powerOn();
  recordTraces("Card");
  card.hold(Signal::tempAlert, true);
  ASSERT_TRUE(logsAfter(0, "Temp Alert has been asserted on Fabric1 "));
  EXPECT_EQ(card.state(), CardState::poweredOff);
  for (auto const& controller : card.config()->powerControllerConfig) {
    EXPECT_EQ(controller->requestedState(), RequestedState::off);
  }

  // The two runs lie on either side of the 60 seconds: at 59.9 main power is still on, at 60.1 it
  // is off. The card is published as poweredOff all the while.
  loop.runFor(59.9);
  EXPECT_TRUE(mainPowerOn(card));
  loop.runFor(0.2);
  EXPECT_FALSE(mainPowerOn(card));
  EXPECT_THAT(traces, Contains("5 Fabric1 doPowerOffPrimaryEcb"));
  EXPECT_TRUE(logsNothing());
  // Cutting main power is no change of state; the driver stays in the one state until the alert
  // clears.
  EXPECT_THAT(statesEntered(), ElementsAre(tooHotToBePoweredOn));

  card.release(Signal::tempAlert);
  EXPECT_THAT(timeUntil(poweredOn), about(powerOnTime));
}

TEST_F(OverTemperature, ThatClearsEarlyLeavesNoDeadlineBehind) {
  auto& card = powerOn();
  card.hold(Signal::tempAlert, true);
  loop.runFor(10);
  card.release(Signal::tempAlert);
  EXPECT_THAT(timeUntil(poweredOn), about(powerOnTime));
  EXPECT_TRUE(logsNothing());
  // The alert's minute would end 50 seconds after the release, when the card is on again; a
  // deadline left over would then cut its power.
  EXPECT_TRUE(mainPowerOn(card));
}

using LostPower = AgentTest;

std::string const lostPower =
    withLabel("Fabric1 unexpectedly lost power. POWER_GOOD signal deasserted.");

TEST_F(LostPower, IsLoggedAfterHalfAMinuteEvenIfItIsBackAndTheCardIsCycled) {
  auto& card = powerOn();
  card.hold(Signal::powerGood, false);
  loop.runFor(10);
  card.release(Signal::powerGood);
  // The half minute runs from the moment the signal drops: 10 seconds without it and 20 with it
  // back. Its return neither cancels the message nor spares the card the power cycle.
  ASSERT_TRUE(logsAfter(20, lostPower));
  settle();
  EXPECT_FALSE(mainPowerOn(card));
  EXPECT_THAT(timeUntil(poweredOn), about(powerOnTime));
}

TEST_F(LostPower, LeavesACardThatIsNotToBeResuscitatedAsItIsUntilItIsPoweredOff) {
  setEnvironment("Bayward_doNotResuscitate", "");
  auto& card = powerOn();
  card.hold(Signal::powerGood, false);
  ASSERT_TRUE(logsAfter(30, lostPower));
  // The request for a power cycle is ignored in this state; only the power-off below moves the
  // card on.
  chassis.requestPowerCycle(firstCard);
  EXPECT_TRUE(logsNothing());
  EXPECT_EQ(driver()->state(), waitToLogPowerOutage);
  EXPECT_TRUE(mainPowerOn(card));

  chassis.requestPowerOff(firstCard);
  EXPECT_THAT(timeUntil(poweredOffReadyToBeTurnedOn), about(5));
}

TEST_F(LostPower, OfACardThatIsBeingPulledIsNotLogged) {
  powerOn().hold(Signal::powerGood, false);
  // One second short of the message, so the removal has to cancel a wait that is almost over.
  loop.runFor(29);
  chassis.remove(firstCard);
  loop.runFor(patience);
  EXPECT_THAT(logged("HARDWARE_CARD_LOST_POWER"), IsEmpty());
}

}  // namespace
}  // namespace Testing
