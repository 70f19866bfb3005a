// The external tools: what they are given, and what is made of the way in which they end.
#include <fstream>

#include "FpgaTest.h"

namespace Testing {
namespace {

using SignalCode = Vek::ChildSiginfo::SignalCode;
using testing::Contains;
using testing::ElementsAre;
using testing::EndsWith;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

using FpgaCommand = FpgaTest;

// Each option is one argument with its value attached, and the image comes last without an option.
// Matching the whole list also catches an argument that was split or added.
auto toolRun(char const* action, std::string const& toolArgument, Vek::String8 const& image) {
  return ElementsAre("bayward-fpga-tool", action, toolArgument, "-b0001:01:00.0", image.str());
}

// Here options and values are separate arguments, and the address differs from the one that the
// other tool gets. The last option takes no value.
auto spiWriterRun(Vek::String8 const& image) {
  return ElementsAre("spiReprogram", "-operation", "write", "-sectors", "64", "-imageFilePath",
                     image.str(), "-address", "0001:03:00.0", "-fifoCapacity", "256",
                     "-writeEnableDelay");
}

// Blanks inside, at the front and at the end of a name, and a tab, would each change the arguments
// if the command were split as one text.
void putBlanksInImageNames(Sim::Fpga& fpga) {
  fpga.config->upgrade.configureImage = (fpga.directory() / "old -x\timage").string();
  fpga.config->upgrade.programImage = (fpga.directory() / "new  -y image ").string();
  fpga.imageRevisionIs(44);
}

TEST_F(FpgaCommand, KeepsValuesWithBlanksWholeAndSplitsOnlyTheTool) {
  auto& fpga = insertFpga(outdated);
  auto& upgrade = fpga.config->upgrade;
  putBlanksInImageNames(fpga);
  // Split at its blank, this value would hand the tool a second action. It has to arrive as the
  // single argument "-fchain -aERASE".
  fpga.config->fpgaToolArgument = "chain -aERASE";
  // The tool may bring arguments of its own, so it is split. The leading blank and the double one
  // must not produce empty arguments.
  upgrade.programTool = " env QUIET=1  bayward-fpga-tool";

  EXPECT_EQ(runThrough(DriverState::runFpgaUpgrade), DriverState::bringUp);
  EXPECT_THAT(fpga.invocations(),
              ElementsAre(toolRun("-aCONFIGURE", "-fchain -aERASE", upgrade.configureImage),
                          toolRun("-aPROGRAM", "-fchain -aERASE", upgrade.programImage)));
  // The trace joins the arguments with blanks and without quotes, so it cannot show where one
  // ends. The recorded invocations above can.
  EXPECT_THAT(
      machineTraces(),
      Contains("1 doProgramFpga(): Program fpga command is:  env QUIET=1  bayward-fpga-tool "
               "-aPROGRAM -fchain -aERASE -b0001:01:00.0 " +
               upgrade.programImage.str()));
}

TEST_F(FpgaCommand, IsTheSpiWriterAloneWhileTheFpgaStaysOnTheBus) {
  auto& fpga = insertFpga(outdatedSpi);
  putBlanksInImageNames(fpga);
  auto const image = fpga.config->upgrade.programImage;
  ASSERT_TRUE(runUntil(DriverState::poweredOn));

  EXPECT_THAT(fpga.invocations(), ElementsAre(spiWriterRun(image)));
  EXPECT_EQ(fpga.revision(), 44);
  EXPECT_THAT(cardStates, Contains(CardState::upgradingFpga));
  // The bridge to the FPGA is not switched off on this path, and one run of the writer replaces
  // both the configure and the program step.
  EXPECT_THAT(machineTraces(), Not(Contains(HasSubstr("enable=0"))));
  EXPECT_THAT(machineTraces(0), ElementsAre("0 doProgramFpga(): fifoCapacity: 256"));
  // The run of thirteen blanks exists only in the traced text. The arguments compared above
  // contain no empty one there.
  EXPECT_THAT(machineTraces(),
              Contains("1 doProgramFpga(): Program fpga command is: spiReprogram -operation write "
                       "-sectors 64 -imageFilePath " +
                       image.str() + " -address 0001:03:00.0" + std::string(13, ' ') +
                       "-fifoCapacity 256 -writeEnableDelay"));
}

TEST(FpgaSpiWriter, GivesWayToTheConfigureToolWhenNoRevisionWasRead) {
  // No revision and revision 0 are treated alike. In both cases the upgrade takes the two steps of
  // the other tool, although the card is set up for the SPI writer.
  for (auto const installed : {std::optional<std::uint16_t>(), std::optional<std::uint16_t>(0)}) {
    FpgaSandbox box;
    auto& fpga = box.insertFpga({.installedRevision = installed, .imageRevision = 44, .spi = true});
    ASSERT_TRUE(box.runUntil(DriverState::poweredOn));
    auto const image = fpga.config->upgrade.configureImage;
    EXPECT_THAT(fpga.invocations(), ElementsAre(toolRun("-aCONFIGURE", "-fFpga0", image),
                                                toolRun("-aPROGRAM", "-fFpga0", image)));
  }
}

TEST(FpgaTool, FailsTheUpgradeUnlessItExitsWithZero) {
  // The ends that the tools can come to: 137 is 128 plus signal 9, and 127 is the status when the
  // program could not be started. A name that differs only in case, as SpiReprogram does, also
  // counts as one that cannot be started.
  constexpr char const* failure = "exitStatus=1, exitSignal=0, signalCode=exited";
  constexpr char const* death = "exitStatus=137, exitSignal=9, signalCode=killed";
  constexpr char const* noStart = "exitStatus=127, exitSignal=0, signalCode=failedToRun";
  struct {
    std::string step;
    std::function<void(Sim::Fpga&)> fault;
    std::string end;
  } const rows[] = {
      {"Configure", [](auto& fpga) { fpga.configureStep.behaviourIs(ToolBehaviour::fails); },
       failure},
      {"Configure", [](auto& fpga) { fpga.configureStep.behaviourIs(ToolBehaviour::dies); }, death},
      {"Configure", [](auto& fpga) { fpga.config->upgrade.configureTool = ""; }, noStart},
      {"Program", [](auto& fpga) { fpga.programStep.behaviourIs(ToolBehaviour::fails); }, failure},
      {"Program", [](auto& fpga) { fpga.programStep.behaviourIs(ToolBehaviour::dies); }, death},
      {"Program", [](auto& fpga) { fpga.config->upgrade.programTool = "SpiReprogram"; }, noStart},
      // This tool counts its arguments, and an empty image name is not one.
      {"Program",
       [](auto& fpga) {
         auto const script = fpga.directory() / "count";
         // The script exits with the number of its arguments. The action, the -f option and the -b
         // option make 3, and an empty image name passed along would make it 4.
         std::ofstream(script) << "exit $#\n";
         fpga.config->upgrade.programTool = "sh " + script.string();
         fpga.config->upgrade.programImage = "";
       },
       "exitStatus=3, exitSignal=0, signalCode=exited"},
  };
  for (auto const& row : rows) {
    SCOPED_TRACE(row.step + ' ' + row.end);
    FpgaSandbox box;
    auto& fpga = box.insertFpga(outdated);
    row.fault(fpga);
    ASSERT_EQ(box.runThrough(DriverState::runFpgaUpgrade), DriverState::powerFailed);

    using enum CardState;
    std::vector states{poweredOff, poweringOn, upgradingFpga, poweringOn, powerOnFailed};
    // After a successful configure step the card shows as powering on again before programming
    // fails. A failed configure step skips that, so the fourth of the five states is taken out.
    if (row.step == "Configure") states.erase(states.end() - 2);
    EXPECT_EQ(box.cardStates, states);
    EXPECT_THAT(box.machineTraces(0),
                ElementsAre("0 handle" + row.step + "FpgaCommandSignalCode(): " + row.step +
                            " fpga command exited; " + row.end));
    EXPECT_THAT(box.loggedTexts(failedLog), ElementsAre(EndsWith("43.0 to version 44.0")));
    // A failed upgrade must not leave the bridge switched off.
    EXPECT_TRUE(fpga.bridge->enabled());
  }
}

TEST(FpgaTool, ThatDidNotExitHasFailedWhateverItsExitStatus) {
  for (auto const code : {SignalCode::killed, SignalCode::dumped, SignalCode::failedToRun}) {
    // The child is attached by hand while the machine is in configureFpga, once as each of the two
    // commands.
    for (auto const attach : {&Machine::configureFpgaCommandIs, &Machine::programFpgaCommandIs}) {
      SCOPED_TRACE(Vek::stringValue(code));
      FpgaSandbox box;
      box.insertFpga(outdated);
      ASSERT_TRUE(box.runUntilMachine(Machine::configureFpga));
      auto const child = Vek::make<Vek::ChildSiginfo>("tool");
      std::invoke(attach, *box.machine(), child);
      // Exit status and signal are both 0, so only the signal code tells that the tool did not
      // exit by itself.
      child->endIs(code, 0, 0);
      EXPECT_EQ(box.machine()->smState(), Machine::upgradeFailed);
    }
  }
}

TEST_F(FpgaCommand, ThatEndedBeforeItWasWatchedIsHandledOnceWhenItIsAttached) {
  insertFpga(outdated);
  ASSERT_TRUE(runUntilMachine(Machine::configureFpga));
  auto const child = Vek::make<Vek::ChildSiginfo>("tool");
  // The child ends while nobody watches it, so no notification will follow. Attaching it must look
  // at its state at once.
  child->endIs(SignalCode::exited, 0, 0);
  traces.clear();

  machine()->configureFpgaCommandIs(child);
  EXPECT_EQ(machine()->smState(), Machine::programFpga);
  // Attaching the same child again must not count as another end. If it did, the machine would
  // take it for the end of the next step.
  machine()->configureFpgaCommandIs(child);
  EXPECT_THAT(machineTraces(),
              Contains(EndsWith("configureFpgaCommand signal code is: exited")).Times(1));
  // Detaching clears the command but is not an end, so the machine stays where it is.
  machine()->configureFpgaCommandIs(nullptr);
  EXPECT_FALSE(machine()->configureFpgaCommand());
  EXPECT_EQ(machine()->smState(), Machine::programFpga);
}

TEST(FpgaTool, ThatEndsAfterTheBridgeWasLostNeitherUndoesNorHastensTheFailure) {
  for (auto const step : {Machine::configureFpga, Machine::programFpga}) {
    for (auto const end : {ToolBehaviour::succeeds, ToolBehaviour::fails}) {
      SCOPED_TRACE(step);
      FpgaSandbox box;
      auto& fpga = box.insertFpga(outdated);
      auto& tool = step == Machine::configureFpga ? fpga.configureStep : fpga.programStep;
      tool.behaviourIs(ToolBehaviour::hangs);
      box.loop.runFor(60);
      box.card().hold(Signal::upstreamBridgePresent, false);
      // The bridge is lost at 60 and the tool ends at 70. The failure comes 30 seconds after the
      // loss, at 90, whether the tool succeeds or fails.
      box.loop.runFor(10);
      // One run if the configure step hangs and two if the program step does. The equal count at
      // the end shows that the late end of a tool starts no further one.
      auto const runs = fpga.invocations().size();
      tool.behaviourIs(end);

      EXPECT_EQ(box.runThrough(DriverState::runFpgaUpgrade), DriverState::powerFailed);
      EXPECT_THAT(box.elapsed(), about(60 + 30));
      EXPECT_THAT(box.machineTraces(), Contains(EndsWith("signal code is: exited")).Times(runs));
      EXPECT_EQ(fpga.invocations().size(), runs);
      EXPECT_THAT(box.logged(upgradedLog), IsEmpty());
    }
  }
}

TEST_F(FpgaCommand, DoesNotShowACardThatWasSwitchedOffUnderItAsRising) {
  auto& fpga = insertFpga(outdated);
  fpga.configureStep.behaviourIs(ToolBehaviour::hangs);
  loop.runFor(60);
  card().hold(Signal::upstreamBridgePresent, true);  // So that the machine carries on.
  // The card goes off while the tool is still running, so the machine has to finish an upgrade
  // whose driver has already moved on.
  chassis.requestPowerOff(firstCard);
  ASSERT_TRUE(runUntil(DriverState::poweredOffReadyToBeTurnedOn));
  // From here on a change of the card's state could come only from the upgrade that is about to
  // finish.
  cardStates.clear();

  fpga.configureStep.release();
  // The upgrade still runs to its end and is logged, but it leaves the card's state and the
  // driver's alone. The trace below records that the driver was no longer in runFpgaUpgrade.
  ASSERT_TRUE(runUntilLogged(upgradedLog));
  EXPECT_THAT(cardStates, IsEmpty());
  EXPECT_EQ(driver()->state(), DriverState::poweredOffReadyToBeTurnedOn);
  EXPECT_FALSE(machine());
  EXPECT_THAT(traces,
              Contains("5 Fpga0 Unexpectedly reached here when not in runFpgaUpgrade state. "
                       "Expecting current state=poweredOffReadyToBeTurnedOn to power off "
                       "the card; cycleCard=1; anyFailed=0"));
}

TEST_F(FpgaCommand, ThatHangsIsGivenUpAfterAnHourAndEndsUnobserved) {
  auto& fpga = insertFpga(outdatedSpi);
  fpga.programStep.behaviourIs(ToolBehaviour::hangs);
  ASSERT_TRUE(runUntil(DriverState::runFpgaUpgrade));
  auto const start = elapsed();
  // Keeps the machine alive after the driver has dropped it, so that its command can be looked at
  // later.
  auto const deleted = machine();

  EXPECT_EQ(runThrough(DriverState::runFpgaUpgrade), DriverState::powerFailed);
  EXPECT_THAT(elapsed() - start, about(3600));
  EXPECT_FALSE(machine());
  // Giving up does not end the tool: the process is still running after the card has failed.
  EXPECT_EQ(loop.runningChildren(), 1);

  traces.clear();
  fpga.programStep.release();
  loop.runFor(1);
  EXPECT_EQ(loop.runningChildren(), 0);
  // The child's end is still recorded on the child itself, but the dropped machine no longer
  // reacts to it, and so traces nothing and leaves the card's state as it was.
  EXPECT_EQ(deleted->programFpgaCommand()->signalCode(), SignalCode::exited);
  EXPECT_THAT(machineTraces(), IsEmpty());
  EXPECT_EQ(card().state(), CardState::powerOnFailed);
}

}  // namespace
}  // namespace Testing
