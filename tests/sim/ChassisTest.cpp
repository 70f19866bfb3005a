// What other tests take for granted of the simulated chassis.
#include <fcntl.h>
#include <sys/wait.h>

#include "platform/hardware/Supervisor.h"
#include "platform/vek/ChildProcess.h"
#include "support/AgentTest.h"

namespace Testing {
namespace {

using Hardware::Xilinx::ReconfigState;
using Sim::ToolBehaviour;
using testing::ElementsAre;
using testing::IsEmpty;

using SimulatedChassis = AgentTest;

// Revision 1 is installed and the image holds 2, so the agent has an upgrade to do.
Sim::FpgaMakeup const outOfDate{.installedRevision = 1, .imageRevision = 2};

TEST(SimulatedCard, OfAnyHealthyMakeupPowersOnAndCyclesWithoutAFailure) {
  using enum Signal;
  Sim::CardMakeup const makeups[] = {
      {.ordoPciHotpluggable = true},
      {.withoutPins = {ecbOn1, ecbOn2}},
      {.withoutPins = {ecbOn2, clkReset, fpgaReset, port1Upstream, fpgaProgram, tempAlert}},
      {.withoutPins = {smbusEnable}, .controllers = 0, .pointsOfLoad = 0},
      {.withoutPins = {ecbOn1, ecbOn2, smbusEnable}, .controllers = 0},
      {.pcieSwitch = false},
      {.bridgeNamesCard = false},
      {.fpgas = {{.upgradable = false}, outOfDate, {.imageRevision = 2, .spi = true}}},
      {.fpgas = {{.installedRevision = std::nullopt}}},
      {.partialReconfigs = {ReconfigState::staticUpgraded, ReconfigState::done}},
  };
  for (auto const& makeup : makeups) {
    // The difference of the two addresses is the row's index, so a failure with the third makeup
    // is reported under 2. That works only while the loop takes each row by reference, not by
    // copy.
    SCOPED_TRACE(&makeup - makeups);
    // A new sandbox for each makeup, so that the logs and states of one row can't satisfy or spoil
    // the checks of the next.
    AgentSandbox test;
    test.recordTraces("Card");
    test.powerOn(makeup);
    test.settle();
    test.chassis.requestPowerCycle(firstCard);
    // The first power-on logs this too. Asking for the second one makes the test wait for the card
    // to come back after the cycle.
    EXPECT_TRUE(test.runUntilLogged("HARDWARE_CARD_POWERED_ON", 2));
    // A card that failed and then recovered would still log two power-ons, so the whole path of
    // states is checked as well.
    EXPECT_THAT(test.statesEntered(), testing::Not(testing::Contains(DriverState::powerFailed)));
  }
}

TEST(SimulatedCard, HasABridgeThatTheResetterFindsFromEitherSupervisor) {
  for (std::uint32_t const slot : {1, 2}) {
    AgentSandbox test;
    Fru::slotIdIs(slot);
    auto const bridge = test.powerOn({.bridgeNamesCard = false}).pcieSwitch()->supervisorBridge;
    // The switch is first taken out of service, and seen to be so, because otherwise the last
    // expectation could pass on what the power-on had left behind.
    test.driver()->disableDownstreamSupePort();
    test.settle();
    EXPECT_FALSE(test.driver()->pcieSwitchStatus()->inService());

    test.driver()->resetStuckDownstreamSupePort();
    EXPECT_TRUE(bridge->disableDownstreamPort()) << "answered inside the agent's write";
    test.settle();
    EXPECT_TRUE(test.driver()->pcieSwitchStatus()->inService());
  }
}

TEST_F(SimulatedChassis, KeepsHoldsAndFlashAcrossAHardReset) {
  auto& card = powerOn({.fpgas = {outOfDate}});
  auto const insertion = card.config()->statusNumber;
  // Placed before the reset and not touched until the card has failed, so it is this hold that has
  // to survive.
  card.hold({Signal::pointOfLoad, 1}, ControllerState::off);
  // The test drives the pin itself, with no decision by the driver. Once this has settled the
  // driver is gone, and the next wait is for its successor.
  card.pinConfig(Signal::powerCycle)->valueIs(1);
  settle();
  EXPECT_FALSE(driver());

  ASSERT_TRUE(runUntil(DriverState::powerFailed));
  // The new driver got as far as waiting for the rails and failed there, which shows that the held
  // point of load still reads off after the reset.
  EXPECT_EQ(driver()->previousState(), DriverState::waitForPointOfLoadsToPowerOn);
  EXPECT_NE(card.config()->statusNumber, insertion);

  card.releaseAll();
  ASSERT_TRUE(runUntil(DriverState::poweredOn));
  // One upgrade over two power-ups. If the reset had put the flash back to revision 1, the second
  // power-up would have had to upgrade it again.
  EXPECT_EQ(logged("HARDWARE_FPGA_UPGRADED").size(), 1);
}

TEST_F(SimulatedChassis, KeepsACardOffWhileEitherTheHandleOrTheOperatorAsks) {
  auto& card = powerOn();
  auto const reason = [&] {
    // Lets the change just made reach the fuse before it is read, so each expectation below may
    // directly follow the call it is about.
    settle();
    return chassis.database().powerFuse->powerOffRequested(firstCard).str();
  };
  card.hold(Signal::ejectorClosed, false);
  EXPECT_EQ(reason(), "ejector open");
  // Filed and withdrawn while the handle is open: the withdrawal must take out the operator's
  // request alone and leave the ejector's standing.
  chassis.requestPowerOff(firstCard, "repair");
  chassis.withdrawPowerOff(firstCard);
  EXPECT_EQ(reason(), "ejector open");
  // The same from the other side: with both asking, closing the handle must leave the operator's
  // reason.
  chassis.requestPowerOff(firstCard, "repair");
  card.release(Signal::ejectorClosed);
  EXPECT_EQ(reason(), "repair");
  chassis.withdrawPowerOff(firstCard);
  EXPECT_EQ(reason(), "");
}

TEST_F(SimulatedChassis, LetsTimePassWhileAToolHangsAndEndsItAsTold) {
  auto& fpga = insert({.fpgas = {{.imageRevision = 2, .program = ToolBehaviour::hangs}}}).fpga();
  loop.runFor(600);
  EXPECT_EQ(fpga.programStep.hanging(), 1);
  EXPECT_EQ(chassis.card(firstCard).state(), CardState::upgradingFpga);

  // Reaches the tool that already hangs, not just later runs, so the step ends now and the driver
  // sees it fail.
  fpga.programStep.behaviourIs(ToolBehaviour::dies);
  ASSERT_TRUE(runUntil(DriverState::powerFailed));
  // Still the 600 seconds from above: the tool's death and the driver's answer to it take no
  // simulated time.
  EXPECT_EQ(elapsed(), 600);
  EXPECT_THAT(fpga.invocations().back(),
              ElementsAre("bayward-fpga-tool", "-aPROGRAM", "-fFpga0", "-b0001:01:00.0",
                          fpga.directory() / "program.image"));
}

TEST(SimulatedChassisEnd, LeavesNoToolNoDescriptorAndNoFile) {
  Sandbox sandbox;
  // Counted before the chassis exists, so that whatever it opens and fails to close shows as a
  // difference at the end.
  auto const descriptors = openDescriptors();
  {
    Sim::Chassis chassis;
    chassis.startAgent(rootFactory);
    chassis.releaseStage();
    for (char const* name : {"Removed", "Staying"}) {
      chassis.insert(name, {.fpgas = {{.imageRevision = 2, .configure = ToolBehaviour::hangs}}});
    }
    sandbox.loop.runFor(60);
    // One tool has to end with the removal of its card and the other with the chassis. Without
    // both running here, the checks below would pass without showing anything.
    ASSERT_EQ(sandbox.loop.runningChildren(), 2);
    chassis.remove("Removed");
  }
  // With WNOHANG, waitpid returns 0 for a child that still runs and a process id for one that
  // ended but was not reaped. Only a process with no children left gets -1.
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
  EXPECT_EQ(openDescriptors(), descriptors);
  EXPECT_TRUE(std::filesystem::is_empty(sandbox.directory()));
}

TEST(SimulatedChassisEnd, TellsWhatEachToolThatStillRunsWorksOn) {
  Sandbox sandbox;
  Sim::Chassis chassis;
  chassis.startAgent(rootFactory);
  chassis.releaseStage();
  auto const hangs = ToolBehaviour::hangs;
  chassis.insert("Configuring", {.fpgas = {{.imageRevision = 2, .configure = hangs}}});
  chassis.insert("Programming", {.fpgas = {{}, {.imageRevision = 2, .program = hangs}}});
  chassis.insert("Flashing", {.fpgas = {{.imageRevision = 2, .spi = true, .program = hangs}}});
  sandbox.loop.runFor(60);

  std::vector<std::string> runs;
  for (auto const& child : sandbox.loop.children()) {
    auto const run = chassis.toolRun(child->command());
    ASSERT_TRUE(run) << testing::PrintToString(child->command());
    runs.push_back(Vek::format("%s %s %s", run->card, run->fpga, run->step).str());
  }
  EXPECT_THAT(runs,
              testing::UnorderedElementsAre("Configuring Fpga0 configure",
                                            "Programming Fpga1 program", "Flashing Fpga0 program"));

  // The path of a tool run that is really under way, so that the last command below is turned down
  // for its action and not for an unknown image.
  auto const image = chassis.card("Configuring").fpga().config->upgrade.configureImage.str();
  std::vector<std::string> const others[] = {
      {"sleep", "1000"},
      {"bayward-fpga-tool", "-aCONFIGURE", "-fFpga0", "-b0001:01:00.0", "/elsewhere/image"},
      {"bayward-fpga-tool", "-aERASE", "-fFpga0", "-b0001:01:00.0", image},
  };
  for (auto const& command : others) {
    EXPECT_FALSE(chassis.toolRun(command)) << testing::PrintToString(command);
  }
}

TEST_F(SimulatedChassis, HasAToolThatRefusesWrongArguments) {
  // A real image path, so that each command below can be refused only for what is wrong in the
  // rest of it.
  auto const image = insert({.fpgas = {{}}}).fpga().config->upgrade.programImage;
  std::vector<char const*> const commands[] = {
      {"bayward-fpga-tool", "-aERASE", "-fx", "-b0000:05:00.0", image.c_str()},
      {"bayward-fpga-tool", "-aPROGRAM", "-fx", "-b5", image.c_str()},
      {"bayward-fpga-tool", "-aPROGRAM", "-fx", "y", "-b0000:05:00.0", image.c_str()},
      {"spiReprogram", "-aPROGRAM", "-fx", "-b0000:05:00.0", image.c_str()},
  };
  Vek::UniqueFd const nowhere(open("/dev/null", O_WRONLY));
  for (auto command : commands) {
    // The argument list handed to a new program must end in a null pointer. The loop copies each
    // row because the table itself is const.
    command.push_back(nullptr);
    auto const end =
        Vek::run(command.data(), Vek::inherited, Vek::inherited, nowhere.get(), Vek::inherited);
    // The exit status can be read only once the process has ended.
    awaitTools();
    EXPECT_EQ(end->exitStatus(), 2) << testing::PrintToString(command);
  }
  EXPECT_THAT(chassis.card(firstCard).fpga().invocations(), IsEmpty());
}

}  // namespace
}  // namespace Testing
