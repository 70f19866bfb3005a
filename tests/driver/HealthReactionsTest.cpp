// Lost power, failed rails, heat and a lost link, on the way up and on a running card.
#include "driver/Parking.h"
#include "support/Writes.h"

namespace Testing {
namespace {

using enum Bayward::PcieCardDriver::DriverState;
using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

// An input together with the level that makes it a fault. The level may be a bool, a controller's
// state or a raw pin reading.
struct Fault {
  Sim::Input input;
  Sim::Level level;
};

// Power good is the one signal here whose fault is its absence; the other three pins are faults
// when they are asserted.
constexpr Fault powerLost{Signal::powerGood, false};
constexpr Fault dpmAlert{Signal::dpmAlert, true};
constexpr Fault tooHot{Signal::tempAlert, true};
constexpr Fault linkLost{Signal::pcieFatalErr, true};
constexpr Fault controllerFailed{Signal::controller, ControllerState::failed};
constexpr Fault controllerOff{Signal::controller, ControllerState::off};
constexpr Fault pointOfLoadFailed{Signal::pointOfLoad, ControllerState::failed};
constexpr Fault pointOfLoadOff{Signal::pointOfLoad, ControllerState::off};

// The level is held, so the fault lasts until the test releases it.
void inflict(Sim::Card& card, Fault const& fault) { card.hold(fault.input, fault.level); }

Sim::CardMakeup const withoutEcbs{.withoutPins = {Signal::ecbOn1, Signal::ecbOn2}};

using Health = AgentTest;

// The rows lie on both sides of each bound.
TEST(HealthFaults, MeanWhatTheStateThatTheyMeetMakesOfThem) {
  // Each row parks a card in one state and lets a single fault happen there. The same fault may be
  // ignored in one state and count in the next: lost power leaves ecbOn as it is, but in
  // waitForPointOfLoadsToPowerOn it leads to waitToLogPowerOutage. A new or reordered state
  // therefore needs its own rows.
  struct {
    Fault fault;
    DriverState meets;
    // A row that leaves this out expects the fault to be ignored. The default reads the member
    // before it, so the order of the two must stay.
    DriverState leadsTo = meets;
  } const rows[] = {
      {powerLost, ecbOn},
      {powerLost, waitForPointOfLoadsToPowerOn, waitToLogPowerOutage},
      {powerLost, turnOnPowerController},
      {powerLost, enableSmbus, waitToLogPowerOutage},
      {powerLost, poweredOn, waitToLogPowerOutage},

      // In the first two, the alert makes the driver look at a power-good pin that reads 0.
      {dpmAlert, waitToPowerOn},
      {dpmAlert, poweredOffReadyToBeTurnedOn},
      {dpmAlert, poweredOn},

      {controllerFailed, waitForNoPreMainPowerDomainConfig},
      {controllerFailed, waitForPowerControllerInBringup, powerFailed},
      {controllerFailed, turnOnPowerController, powerFailed},
      {controllerFailed, enableSmbus, waitToLogPowerOutage},
      {controllerFailed, poweredOffReadyToBeTurnedOn, waitToLogPowerOutage},
      {controllerOff, poweredOn},

      {pointOfLoadFailed, waitForStandbyDomainConfig, powerFailed},
      {pointOfLoadFailed, waitForPointOfLoadsToPowerOn, powerFailed},
      {pointOfLoadFailed, turnOnPowerController, waitToLogPowerOutage},
      {pointOfLoadOff, waitForPointOfLoadsToPowerOn},
      {pointOfLoadOff, turnOnPowerController, powerFailed},
      {pointOfLoadOff, poweredOn, powerFailed},

      {tooHot, ecbOn},
      {tooHot, waitForPointOfLoadsToPowerOn, tooHotToBePoweredOn},
      {{Signal::tempAlert, Hardware::Gpio::notRead}, poweredOn},

      {linkLost, setPcieSwitchConfigAsReadyToBeConfigured},
      {linkLost, poweredOn, waitToPowerOn},
  };
  for (auto const& row : rows) {
    SCOPED_TRACE(testing::Message() << row.fault.input.signal << " in " << row.meets);
    AgentSandbox test;
    // Every row has a sandbox of its own, because a fault stays held and would spoil the next row.
    inflict(parkIn(test, row.meets), row.fault);
    test.settle();
    EXPECT_EQ(test.driver()->state(), row.leadsTo);
  }
}

TEST(HealthFaults, ThatPassAreLoggedAndTheCardComesBackWithOrWithoutEcbPins) {
  struct {
    Fault fault;
    char const* id;
    std::string text;
  } const rows[] = {
      {powerLost, "HARDWARE_CARD_LOST_POWER",
       "Fabric1 unexpectedly lost power. POWER_GOOD signal deasserted."},
      {linkLost, "HARDWARE_CARD_LOST_COMMUNICATION",
       "Communication with Fabric1 has been lost. PCIE_FATAL_ERROR signal is asserted."},
  };
  for (auto const& row : rows) {
    for (auto const& makeup : {Sim::CardMakeup{}, withoutEcbs}) {
      SCOPED_TRACE(testing::Message() << row.id << (makeup.withoutPins.empty() ? "" : ", no ECBs"));
      AgentSandbox test;
      auto& card = test.powerOn(makeup);
      test.driver()->doSetState(bringUp);  // Only this takes a card without ECBs out of reset.
      ASSERT_TRUE(test.runUntil(poweredOn));

      test.recordTraces("Card");
      inflict(card, row.fault);
      // The driver has to hear the fault before it is released. Without this settle the two
      // changes would arrive as one, and the pin would seem never to have moved.
      test.settle();
      card.releaseAll();
      ASSERT_TRUE(test.runUntil(poweredOn));
      EXPECT_THAT(test.loggedTexts(row.id),
                  ElementsAre(row.text + " model: BW-FABRIC rev: 01.00 serial number: SN-Fabric1"));
      EXPECT_THAT(test.statesEntered(), Contains(poweredOffReadyToBeTurnedOn));
      // A fault that passes takes the card through poweredOffReadyToBeTurnedOn and up again,
      // without a stop in powerFailed.
      EXPECT_THAT(test.statesEntered(), Not(Contains(powerFailed)));
    }
  }
}

TEST(HealthFatalError, CountsOnlyOnACardThatHasPowerAndIsOutOfReset) {
  // Each of these alone makes a fatal error meaningless: a breaker that is off, power good that is
  // not known, or PCIe in reset. Power good is unread and not low, since a low level would itself
  // be an outage.
  Fault const excuses[] = {{Signal::ecbOn2, false},
                           {Signal::powerGood, Hardware::Gpio::notRead},
                           {Signal::pcieReset, true}};
  for (auto const& excuse : excuses) {
    SCOPED_TRACE(excuse.input.signal);
    AgentSandbox test;
    auto& card = test.powerOn();
    inflict(card, excuse);
    // Both levels are in place before the driver looks. Without the excuse, the same error would
    // take a running card to waitToPowerOn.
    inflict(card, linkLost);
    test.settle();
    EXPECT_EQ(test.driver()->state(), poweredOn);
  }
}

TEST_F(Health, AFatalErrorJustAsPcieLeavesResetIsOnlyTraced) {
  auto& card = parkIn(*this, takePcieOutOfReset);
  // The card is marked as having been on before, so the error is not overlooked for being on a
  // first power-on.
  driver()->cardPoweredOnceIs(true);
  recordTraces("Card");
  inflict(card, linkLost);
  // Reset is what the card was parked on. The error is already asserted when it ends, and the card
  // must still reach poweredOn.
  card.release(Signal::pcieReset);
  EXPECT_TRUE(runUntil(poweredOn, firstCard, 1));
  EXPECT_THAT(traces,
              Contains("1 Fabric1 PCIE_FATAL_ERROR seen in state taking PCIe out of reset"));
}

TEST_F(Health, ACardThatOverheatsIsOffUntilItHasCooled) {
  auto& card = powerOn();
  Writes writes(card);
  inflict(card, tooHot);
  ASSERT_TRUE(runUntil(tooHotToBePoweredOn));
  EXPECT_THAT(loggedTexts("HARDWARE_CARD_TEMP_ALERT_ERROR"),
              ElementsAre("Temp Alert has been asserted on Fabric1 "));
  // Other writes may come with the shutdown, so these two are looked for among them and their
  // order is left open.
  EXPECT_THAT(writes.take(),
              testing::IsSupersetOf({"Fabric1-Controller1 off", "state poweredOff"}));

  loop.runFor(patience);
  EXPECT_EQ(driver()->state(), tooHotToBePoweredOn);
  // While the heat lasts, the breakers are written off again and nothing else is touched. The
  // writes of the shutdown were taken above, so these are new.
  EXPECT_THAT(writes.take(), ElementsAre("ecbOn1 0", "ecbOn2 0"));
  card.releaseAll();
  EXPECT_TRUE(runUntil(poweredOn, firstCard, 5));
}

TEST_F(Health, ACardThatIsHotFromTheStartGetsNoFurtherThanItsBreakers) {
  auto& card = insert();
  Writes writes(card);
  inflict(card, tooHot);
  loop.runFor(30);
  EXPECT_EQ(driver()->state(), tooHotToBePoweredOn);
  // Heat is ignored in ecbOn itself and acted on when the driver leaves it. The breakers have been
  // on, but no controller has been switched on yet.
  EXPECT_EQ(driver()->previousState(), ecbOn);
  EXPECT_THAT(writes.take(), Not(Contains("Fabric1-Controller0 on")));
}

TEST_F(Health, HeatOnACardWithoutEcbPinsIsOnlyLoggedAndNotAtTheFirstReading) {
  auto& card = powerOn(withoutEcbs);
  Writes writes(card);
  // The number is the count of logs after this assertion: none for the first, one after the second
  // and two after the third.
  for (std::size_t const alertsBefore : {0, 1, 2}) {
    inflict(card, tooHot);
    settle();
    EXPECT_EQ(logged("HARDWARE_CARD_TEMP_ALERT_ERROR").size(), alertsBefore);
    // The alert has to end and be heard to end, or holding it again would be no change.
    card.releaseAll();
    settle();
  }
  // Without ECB pins the driver writes nothing to the card, neither when it gets hot nor when it
  // cools.
  EXPECT_THAT(writes.take(), IsEmpty());
}

TEST(HealthDpmAlert, IsOnlyTracedAndInSimulationNotEvenThat) {
  for (bool const simulation : {false, true}) {
    AgentSandbox test;
    // The environment is set before the card is inserted, so that its driver finds it from the
    // start.
    if (simulation) test.setEnvironment("SIMULATION_VMID");
    test.recordTraces("Card");
    inflict(test.insert(), dpmAlert);
    ASSERT_TRUE(test.runUntil(poweredOn, firstCard, 5));
    // The alert is still held, so calling the handler directly makes the driver look at it once
    // more on a running card.
    test.driver()->handlePower();

    if (simulation) {
      // The text is the common beginning of both traces expected below, so neither may appear in
      // simulation.
      EXPECT_THAT(test.traces, Not(Contains(HasSubstr("DpmAlert is"))));
    } else {
      EXPECT_THAT(test.traces, Contains("5 Fabric1 DpmAlert is asserted. Ignoring ..."));
      EXPECT_THAT(test.traces, Contains("5 Fabric1 DpmAlert is set, power has gone bad"));
    }
  }
}

}  // namespace
}  // namespace Testing
