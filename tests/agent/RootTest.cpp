// The agent's start: its mounts, its switchover stage, and what it does when either fails.
#include "platform/hardware/Supervisor.h"
#include "support/AgentTest.h"
#include "support/Writes.h"

namespace Testing {
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::StartsWith;

constexpr char const* stageConfigPath = "cell/1/stage/switchover/config/inputDir/ZorlanCard";
constexpr char const* pciDevicesPath = "cell/1/hardware/pciDeviceStatusDir";

using RunningAgent = AgentTest;

// The agent is not started yet, so a test can first prepare cards, mounts and the stage. Traces
// are recorded from the beginning.
struct AgentStart : AgentTest {
  AgentStart() : AgentTest(Agent::notStarted) { recordTraces("Card"); }
};

TEST(AgentMounts, AreRequestedInOrderAndNameTheSupervisorsCell) {
  Sandbox sandbox;
  // Set before the chassis and the agent exist, so that both build their paths with 12.
  Cell::cellIdIs(12);
  Sim::Chassis chassis;
  sandbox.recordTraces("Statra");
  chassis.startAgent(rootFactory);
  // The traces are taken out and the list left empty, so the expectation further down sees just
  // what comes later. ElementsAre also fails on a mount too many or out of order.
  EXPECT_THAT(
      std::exchange(sandbox.traces, {}),
      ElementsAre(
          "1 mount hardware/gpio/config/pca9555 Hardware::Gpio::Config w",
          "1 mount hardware/powercontroller/config Vek::Dir w",
          "1 mount hardware/powercontroller/status Vek::Dir r",
          "1 mount hardware/card/config Hardware::Card::Config r",
          "1 mount hardware/card/status Hardware::Card::Status w",
          "1 mount power/fuse/all Power::SoftwareFuse r",
          "1 mount power/fuse/ejector Power::SoftwareFuse wc",
          "1 mount hardware/pcieSwitch/plx/config Hardware::PcieSwitch::PcieSwitchConfigDir w",
          "1 mount cell/12/stage/switchover/config/inputDir/ZorlanCard Stage::AgentConfig wcf",
          "1 mount hardware/fpga/status Vek::Dir wi",
          "1 mount cell/12/hardware/pciDeviceStatusDir Hardware::PciDeviceStatusDir r",
          "1 mount hardware/modularSystem/config/slot Hardware::ModularSystem::Config r"));

  chassis.releaseStage();
  chassis.insert(firstCard);
  // The cell's own pcieSwitch directory is mounted after the stage is released and a card has
  // come, not at the start.
  EXPECT_THAT(sandbox.traces, ElementsAre("1 mount hardware/cell/12/pcieSwitch/plx/config "
                                          "Hardware::PcieSwitch::PcieSwitchConfigDir w"));
}

TEST_F(AgentStart, TouchesNoCardUntilItsStageIsReleased) {
  auto& card = insert();
  Writes writes(card);
  chassis.startAgent(rootFactory);
  // The card is there already, so with the stage closed there is time enough for a mistaken start
  // to show.
  loop.runFor(patience);
  EXPECT_THAT(std::exchange(traces, {}), ElementsAre("0 ZorlanCard Starting mounts",
                                                     "0 ZorlanCard Mounts complete. Initializing"));
  EXPECT_THAT(writes.take(), IsEmpty());
  EXPECT_FALSE(card.status());

  auto const& database = chassis.database();
  // The agent has registered itself for the stage by now: the event exists under its name, and the
  // stage machine waits on that same object.
  auto const event = database.entityManager->getEntity<Stage::AgentConfig>(stageConfigPath)
                         ->event("CardPowerAgents");
  ASSERT_TRUE(event);
  EXPECT_EQ(event->agentName(), "ZorlanCard");
  EXPECT_EQ(root()->zorlanCardSsoSm()->switchoverEventConfig(), event);

  // The release alone must create the reactor, without a run of the loop. The power-on after it
  // does need the loop.
  chassis.releaseStage();
  EXPECT_THAT(traces, Contains("8 virtual void Bayward::ZorlanCardSsoSm::createSm()"));
  EXPECT_TRUE(root()->reactor()->builtFrom(
      database.cardConfig, database.cardStatus, database.powerFuse, database.ejectorFuse,
      database.pciDevices, database.entityManager, database.slots));
  EXPECT_TRUE(runUntil(DriverState::poweredOn));
}

TEST_F(AgentStart, GoesNoFurtherThanAFailedMount) {
  auto& card = insert();
  // Deleted before the agent starts, so that this one mount fails.
  chassis.database().entityManager->entityDel("hardware/fpga/status");
  // Released in advance, so a closed stage cannot be the reason that nothing starts.
  chassis.releaseStage();
  chassis.startAgent(rootFactory);

  EXPECT_THAT(traces, ElementsAre("0 ZorlanCard Starting mounts",
                                  StartsWith("0 ZorlanCard Mounts failed")));
  // The path is known even so, but the links to the mounted directories and the stage machine are
  // not set.
  EXPECT_EQ(root()->switchoverAgentConfigPath(), stageConfigPath);
  EXPECT_FALSE(root()->config());
  EXPECT_FALSE(root()->zorlanCardSsoSm());
  EXPECT_FALSE(card.status());
}

TEST(AgentStartAfterItsMounts, GoesNoFurtherThanAMissingDirectory) {
  // Each round has a sandbox of its own with one directory missing, first the PCI devices and then
  // the stage's input.
  for (char const* path : {pciDevicesPath, stageConfigPath}) {
    SCOPED_TRACE(path);
    AgentSandbox test(AgentSandbox::Agent::notStarted);
    auto const entityManager = test.chassis.database().entityManager;
    entityManager->entityDel(path);
    test.chassis.releaseStage();
    test.chassis.startAgent(rootFactory);

    // Recording starts after the agent's own failed start, so the trace checked below comes from
    // the direct call.
    test.recordTraces("Card");
    // Reports success by hand although a mount has failed. That leads past the check of the mounts
    // to the lookup of each directory.
    test.root()->doMountsComplete(Statra::mountSuccess_, entityManager);
    EXPECT_THAT(test.traces, Contains(testing::AllOf(StartsWith("0 "), testing::HasSubstr(path))));
    // The other links have been made by then. The start stops before a stage machine or a reactor
    // exists.
    EXPECT_TRUE(test.root()->modularSystemConfigSlot());
    EXPECT_FALSE(test.root()->zorlanCardSsoSm());
    EXPECT_FALSE(test.root()->reactor());
  }
}

TEST(AgentStartAfterItsMounts, SaysSoWhenTheMountsCompleteWithoutAnEntityManager) {
  AgentSandbox test(AgentSandbox::Agent::notStarted);
  test.chassis.releaseStage();
  test.chassis.startAgent(rootFactory);

  test.recordTraces("Card");
  // Success without an entity manager leaves nowhere to look the directories up, so the agent has
  // to trace one line and stop.
  test.root()->doMountsComplete(Statra::mountSuccess_, nullptr);
  EXPECT_THAT(test.traces,
              ElementsAre("0 ZorlanCard Mounts complete without an entity manager. Not starting"));
}

TEST_F(RunningAgent, KeepsItsReactorUntilALinkChangesAndTheNextOneTakesTheCardsOver) {
  Writes writes(powerOn());
  auto const first = root()->reactor();
  auto const firstDriver = driver();
  // Nothing has changed between the two calls, so the reactor and its driver must stay.
  root()->zorlanCardSsoSm()->createSm();
  EXPECT_EQ(driver(), firstDriver);

  // One different link is enough for a new reactor. Its driver must find the card on and carry on
  // from there, without a single write to it.
  root()->modularSystemConfigSlotIs(Vek::make<Hardware::ModularSystem::Config>("other"));
  root()->zorlanCardSsoSm()->createSm();
  EXPECT_NE(root()->reactor(), first);
  EXPECT_EQ(driver()->state(), DriverState::poweredOn);
  EXPECT_THAT(writes.take(), IsEmpty());

  insert({}, "Fabric2");
  chassis.requestPowerOff(firstCard);
  EXPECT_TRUE(runUntil(DriverState::poweredOffReadyToBeTurnedOn));
  // The first reactor and its driver live on through the references above but must have stopped
  // listening: no driver for Fabric2, and no reaction to the power-off that the new driver carried
  // out.
  EXPECT_FALSE(first->pcieCardDriver("Fabric2"));
  EXPECT_EQ(firstDriver->state(), DriverState::poweredOn);
}

TEST_F(RunningAgent, KeepsItsStageMachineOnlyForTheSameArguments) {
  auto const first = root()->zorlanCardSsoSm();
  // The event is the one argument that varies.
  auto const machineFor = [&](Vek::Ptr<Stage::EventConfig> const& event) {
    return root()->zorlanCardSsoSmIs(root()->redundancyStatus(), event, "CardPowerAgents",
                                     root().get());
  };
  EXPECT_EQ(machineFor(first->switchoverEventConfig()), first);
  // This event has the same name and agent as the first but is another object, so a new machine is
  // due. The arguments count by identity, not by content.
  EXPECT_NE(machineFor(Vek::make<Stage::EventConfig>("CardPowerAgents", "ZorlanCard")), first);
  // The replaced machine is still held here and must no longer be notified.
  EXPECT_FALSE(first->hasNotificationActive());
}

TEST_F(AgentStart, IsNotResumedByAStageMachineThatOutlivesTheRoot) {
  auto& card = insert();
  chassis.startAgent(rootFactory);
  // Held so that the machine outlives the root, while the stage is still closed.
  auto const machine = root()->zorlanCardSsoSm();
  chassis.stopAgent();
  EXPECT_EQ(machine->root(), nullptr);

  // Neither the release of the stage nor the direct call may start anything, since there is no
  // root left to resume.
  chassis.releaseStage();
  EXPECT_FALSE(machine->smCreated());
  machine->createSm();
  EXPECT_FALSE(card.status());
}

}  // namespace
}  // namespace Testing
