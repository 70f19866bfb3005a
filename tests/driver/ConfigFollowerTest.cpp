// A driver whose card's configuration changes under it, and the reactors through which it hears.
#include "driver/Parking.h"

namespace Testing {
namespace {

using enum Bayward::PcieCardDriver::DriverState;
using Driver = Bayward::PcieCardDriver;
using Hardware::Card::PcieCardConfig;
using Hardware::PcieSwitch::PcieSwitchStatus;
using Hardware::PowerController::ControllerConfig;
using Hardware::PowerController::ControllerStatus;
using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;

using ConfigFollower = AgentTest;

// The state is set before the status is handed to anybody, so inserting the result shows a
// finished rail and causes no separate change of state.
Vek::Ptr<ControllerStatus> rail(Vek::Name const& name, ControllerState state) {
  auto status = Vek::make<ControllerStatus>(name);
  status->controllerStateIs(state);
  return status;
}

// Entity has to be named by the caller, while Source and Mirror are deduced. The source must hold
// no "New" beforehand, and it is left empty. Nothing runs the loop in here, so the mirror has to
// follow within each call on the source.
template <class Entity, class Source, class Mirror>
void expectMirrored(Source& source, Mirror const& mirror) {
  auto const before = source.size();
  EXPECT_EQ(mirror.size(), before);
  // The two entities share a name but are different objects: the first is an addition, the second
  // a replacement. From a size of 1, the mirror goes to 2 and stays at 2, and comparing the
  // pointers shows that it let go of the first.
  for (auto const& entity : {Vek::make<Entity>("New"), Vek::make<Entity>("New")}) {
    source.insert(entity);
    EXPECT_EQ(mirror.entity("New"), entity);
    EXPECT_EQ(mirror.size(), before + 1);
  }
  source.erase("New");
  EXPECT_FALSE(mirror.entity("New"));
  EXPECT_EQ(mirror.size(), before);
  // Whatever the card brought along goes here in one step, as opposed to the removal by name
  // above.
  source.clear();
  EXPECT_TRUE(mirror.empty());
}

// All five collections are checked on one driver. Each check empties its own collection, which
// does not disturb the next, because no two of them share a source.
TEST_F(ConfigFollower, MirrorsEveryCollectionAtOnce) {
  auto& config = *insert({.fpgas = {{}}, .partialReconfigs = {{}}}).config();
  auto const& mirrors = *driver();
  expectMirrored<ControllerConfig>(config.powerControllerConfig,
                                   mirrors.powerControllerConfigMap());
  expectMirrored<ControllerStatus>(config.powerControllerStatus,
                                   mirrors.powerControllerStatusMap());
  expectMirrored<ControllerStatus>(config.pointOfLoadStatus, mirrors.pointOfLoadStatusMap());
  expectMirrored<Hardware::Fpga::PciFpgaStatus>(config.pciFpgaStatus, mirrors.pciFpgaStatusMap());
  expectMirrored<Hardware::Xilinx::PartialReconfigStatus>(config.partialReconfigStatus,
                                                          mirrors.partialReconfigStatusMap());
}

TEST_F(ConfigFollower, SwitchesControllersInTheOrderOfTheirNamesHoweverTheyArrived) {
  // With no controllers of its own, the card adds no names to the recorded order.
  auto& card = insert({.controllers = 0});
  std::string order;
  // The observers are kept to the end of the test, as one that is destroyed hears nothing more.
  // They write to the string by reference, so it is declared first and outlives them.
  std::vector<Vek::Ptr<Vek::Observer>> observers;
  for (char const* name : {"D", "B", "E", "A", "C"}) {
    auto const controller = Vek::make<ControllerConfig>(name);
    card.config()->powerControllerConfig.insert(controller);
    // The name is captured by value because the loop variable is gone by the time the observer is
    // called.
    observers.push_back(Vek::make<Vek::Observer>(controller, [&, name](auto) { order += name; }));
  }
  ASSERT_TRUE(runUntil(turnOnPowerController));
  // Each controller is heard twice, in two full passes over the sorted names. Switching each one
  // completely before the next would have given "AABBCCDDEE", and the order of arrival "DBEAC"
  // twice.
  EXPECT_EQ(order, "ABCDEABCDE");
}

// A running card has its rails added, replaced and removed. A change on a rail in the collection
// counts, and so does the state of one that takes over an existing name; a new name is not judged
// on arrival.
TEST_F(ConfigFollower, JudgesARailWhenItChangesOrIsReplacedButNotWhenItComesOrHasGone) {
  auto& rails = powerOn().config()->pointOfLoadStatus;
  auto const leaving = rail("Spare", ControllerState::failed);
  rails.insert(leaving);
  rails.erase("Spare");
  // This rail was failed when it came and changes once more after it has left. Were the driver to
  // judge it at either moment, the state checked below would no longer be poweredOn.
  leaving->controllerStateIs(ControllerState::off);

  auto const replaced = rail("Spare", ControllerState::on);
  // Both rails are on, so the replacement itself, which is judged, gives no cause to leave
  // poweredOn.
  auto const successor = rail("Spare", ControllerState::on);
  rails.insert(replaced);
  rails.insert(successor);
  // The replaced rail still exists, held by this test, but the driver must have stopped listening
  // to it when its successor came.
  replaced->controllerStateIs(ControllerState::failed);
  settle();
  EXPECT_EQ(driver()->state(), poweredOn);

  // The successor is heard within the call, without a settle. A rail that is merely off leads to
  // powerFailed.
  successor->controllerStateIs(ControllerState::off);
  EXPECT_EQ(driver()->state(), powerFailed);
  // The name is taken, so this is a replacement and its state is read at once. A failed rail moves
  // the driver on even from powerFailed.
  rails.insert(rail("Spare", ControllerState::failed));
  EXPECT_EQ(driver()->state(), waitToLogPowerOutage);
}

TEST_F(ConfigFollower, RefusesAnEmptyMember) {
  insert();
  // The mutator is a template parameter because the five member pointers have different types. The
  // name appears twice in the expected text, first with an underscore as the parameter and then as
  // the member, and the closing quotation mark belongs to the text.
  auto const expectRefused = [&](auto mutator, std::string const& name) {
    EXPECT_EQ(errorOf<Vek::RangeException>([&] { std::invoke(mutator, *driver(), nullptr); }),
              "null _" + name + " parameter to mutator for Bayward::PcieCardDriver::" + name +
                  " not allowed\"");
  };
  expectRefused(&Driver::powerControllerConfigIs, "powerControllerConfig");
  expectRefused(&Driver::powerControllerStatusIs, "powerControllerStatus");
  expectRefused(&Driver::pointOfLoadStatusIs, "pointOfLoadStatus");
  expectRefused(&Driver::pciFpgaStatusIs, "pciFpgaStatus");
  expectRefused(&Driver::partialReconfigStatusIs, "partialReconfigStatus");
}

// The driver is parked in the step that needs the switch status, and the status is taken away
// before the pins are released. In the opposite order the card could finish the step with the
// status it had.
TEST_F(ConfigFollower, WaitsForASwitchStatusThatHasGoneAndReadsAReplacementAtOnce) {
  auto& card = parkIn(*this, setPcieSwitchConfigAsReadyToBeConfigured);
  card.config()->pcieSwitchStatusIs(nullptr);
  card.releaseAll();
  settle();
  // Everything that held the card back has been released, so what keeps it in this state is the
  // absent status.
  EXPECT_EQ(driver()->state(), setPcieSwitchConfigAsReadyToBeConfigured);

  card.config()->pcieSwitchStatusIs(Vek::make<PcieSwitchStatus>("NotInService"));
  // There is no settle between the two replacements and the check, so the driver has to read a
  // status in the very call that brings it.
  card.config()->pcieSwitchStatusIs(card.pcieSwitch()->status);
  EXPECT_EQ(driver()->state(), poweredOn);
}

// A switch configuration without a status ends in powerFailed, reached from
// waitForPreMainPowerDomainConfig. Once the configuration is gone too, the missing status no
// longer matters.
TEST_F(ConfigFollower, NeedsASwitchStatusOnlyForAsLongAsThereIsASwitch) {
  auto const config = insert().config();
  config->pcieSwitchStatusIs(nullptr);
  ASSERT_TRUE(runUntil(powerFailed));
  EXPECT_EQ(driver()->previousState(), waitForPreMainPowerDomainConfig);

  config->pcieSwitchConfigIs(nullptr);
  ASSERT_TRUE(runUntil(poweredOn));
  // The step that configures the switch is left out: poweredOn follows directly on
  // waitForPcieAndOrdo.
  EXPECT_EQ(driver()->previousState(), waitForPcieAndOrdo);
}

TEST_F(ConfigFollower, KnowsTheWholeOfAnotherConfigurationBeforeItActsOnItsReadiness) {
  auto& card = parkIn(*this, waitForStandbyDomainConfig);
  // The other configuration bears the same card's name, but has one controller status and nothing
  // else. It is filled and marked ready before the driver gets it, so readiness and contents
  // arrive in a single call.
  auto const other = Vek::make<PcieCardConfig>(firstCard);
  other->powerControllerStatus.insert(rail("StillOn", ControllerState::on));
  other->readyIs(true);

  driver()->configIs(other);
  // This state shows that the driver knew of the controller that is still on when it acted on the
  // readiness. Acting before the statuses were copied, it would have found no controller to wait
  // for.
  EXPECT_EQ(driver()->state(), waitForPowerControllerInBringup);
  EXPECT_EQ(driver()->powerControllerStatusMap().size(), 1);
  // What the former configuration had and the new one lacks must be gone as well, not just
  // overwritten where names agree.
  EXPECT_TRUE(driver()->pointOfLoadStatusMap().empty());
  EXPECT_FALSE(driver()->pcieSwitchConfig());

  // Without a configuration the driver loses its name but keeps the statuses it has mirrored. The
  // loop then runs on, so timers that are still pending meet a driver in this condition, before
  // the card's own configuration is put back.
  driver()->configIs(nullptr);
  EXPECT_EQ(driver()->name(), "");
  EXPECT_TRUE(driver()->powerControllerStatus("StillOn"));
  loop.runFor(patience);
  driver()->configIs(card.config());
}

TEST_F(ConfigFollower, HearsAPinLaterAndOnceForAllItsChanges) {
  auto& card = powerOn();
  settle();
  recordTraces("Card");
  // Power good falls and returns before the loop runs. The driver therefore reads 1 and stays in
  // poweredOn, and the three changes together cause a single set of four traces.
  card.hold(Signal::powerGood, false);
  card.release(Signal::powerGood);
  card.hold(Signal::port1Upstream, true);
  EXPECT_THAT(traces, IsEmpty());

  settle();
  EXPECT_THAT(traces, ElementsAre("5 Fabric1 handlePower: in state poweredOn",
                                  "5 Fabric1 handleTempAlert 0", "5 Fabric1 powerGood 1",
                                  "5 Fabric1 dpmAlert 0"));
}

TEST_F(ConfigFollower, ReadsAPinThatReplacesAnotherButNotOneThatIsNew) {
  auto& card = powerOn();
  // No level is set on the new pin, and that counts as low. The second argument is the signal, the
  // first just a name.
  auto const lowPin = [] { return Vek::make<Hardware::Gpio::PinStatus>("Low", "PowerGood"); };
  // The deletion returns the pin that was removed, so a second one returns nothing.
  EXPECT_EQ(driver()->powerGoodPinStatusDel(), card.config()->powerGoodPin.status);
  EXPECT_FALSE(driver()->powerGoodPinStatusDel());
  // The card's own pin goes low, but it is no longer the driver's. Handling power without a pin is
  // no outage either.
  card.hold(Signal::powerGood, false);
  driver()->handlePower();
  // The place was empty, so this low pin is taken without being read, even after a settle. The
  // same call below finds a pin to replace and reads the new one at once.
  driver()->powerGoodPinStatusIs(lowPin());
  settle();
  EXPECT_EQ(driver()->state(), poweredOn);

  driver()->powerGoodPinStatusIs(lowPin());
  EXPECT_EQ(driver()->state(), waitToLogPowerOutage);
}

TEST(DriverSwitches, SilenceEveryReactorUntilTheyAreTurnedBack) {
  using Switch = void (*)(Driver&, bool silent);
  // The two switches have opposite senses: notification is turned off to silence the driver,
  // whereas the zombie setting is turned on. The lambdas hide this behind one flag.
  Switch const switches[] = {
      [](Driver& driver, bool silent) { driver.hasNotificationActiveIs(!silent); },
      [](Driver& driver, bool silent) { driver.vekDoZombieReactors(silent); }};
  for (auto const silence : switches) {
    AgentSandbox test;
    auto& card = test.insert({.fpgas = {{}}, .partialReconfigs = {{}}});
    // The test stops in a state that has a deadline running, which the last check relies on.
    ASSERT_TRUE(test.runUntil(setPcieSwitchConfigAsReadyToBeConfigured));
    silence(*test.driver(), true);

    test.recordTraces("Card");
    for (auto const input : card.inputs()) {
      // Both levels are held in turn, so whatever an input read before, at least one of them is a
      // change.
      for (auto const level : {Sim::Level(true), Sim::Level(false)}) card.hold(input, level);
    }
    card.fpga().status->upgradeStateIs(Hardware::Fpga::UpgradeState::failed);
    for (auto const& image : card.config()->partialReconfigStatus) {
      image->reconfigStateIs(Hardware::Xilinx::ReconfigState::failed);
    }
    test.chassis.requestPowerOff(firstCard);
    test.writePipe(test.powerCycleMessage("unheard"));
    // The time run here has to exceed the state's deadline, so that it expires while the driver is
    // silent.
    test.loop.runFor(test.patience);
    EXPECT_THAT(test.traces, IsEmpty());

    silence(*test.driver(), false);
    test.settle();
    // The expired deadline is not lost. It takes effect once the reactors are back, and the card
    // ends up in powerFailed.
    EXPECT_THAT(test.statesEntered(), Contains(powerFailed)) << "the deadline that had passed";
  }
}

}  // namespace
}  // namespace Testing
