// The course of one FPGA's upgrade, on a bus whose devices come late, go early or never show up.
#include "FpgaTest.h"

namespace Testing {
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

using FpgaUpgrade = FpgaTest;

// These two texts have the form that machineTraces() returns, with the level in front and the
// source cut out, because the tests compare whole lines.
constexpr char const* bridgeLost =
    "0 handleUpstreamBridgeHardwarePresent(): Upstream bridge disappeared unexpectedly during the "
    "upgrade.";
constexpr char const* fpgaLost =
    "0 handleFpgaHardwarePresent(): Fpga disappeared unexpectedly during the upgrade.";

TEST_F(FpgaUpgrade, TakesAnOutdatedFpgaOffTheBusWritesItAndCyclesTheCardOnce) {
  auto& fpga = insertFpga(outdated);
  // The machine stops here before the first tool is started. By then prepareForUpgrade has
  // disabled the bridge and waitForFpgaRemoval has seen the FPGA leave the bus.
  ASSERT_TRUE(runUntilMachine(Machine::configureFpga));
  EXPECT_FALSE(fpga.bridge->enabled());
  EXPECT_EQ(fpga.device->probeOffset(), fpga.config->upgrade.revisionRegisterOffset);

  EXPECT_EQ(runThrough(DriverState::runFpgaUpgrade), DriverState::bringUp);
  EXPECT_TRUE(fpga.bridge->enabled());
  EXPECT_EQ(fpga.status->upgradeState(), UpgradeState::upgraded);
  EXPECT_FALSE(machine());

  ASSERT_TRUE(runUntil(DriverState::poweredOn));
  EXPECT_EQ(fpga.revision(), 44);
  // After the cycle the upgrade step runs a second time and judges the FPGA anew. It now finds
  // revision 44 on both sides, so `upgraded` gives way to upToDate and no further cycle follows.
  EXPECT_EQ(fpga.status->upgradeState(), UpgradeState::upToDate);
  using enum CardState;
  // upgradingFpga appears once although the step is entered twice, since the second pass has
  // nothing to write. The poweredOff in the middle is the cycle.
  EXPECT_THAT(cardStates, ElementsAre(poweredOff, poweringOn, upgradingFpga, poweringOn, poweredOff,
                                      poweringOn, poweredOn));
  EXPECT_THAT(loggedTexts(upgradedLog),
              ElementsAre("Successfully upgraded the FPGA Fpga0 to version 44.0"));
  EXPECT_EQ(logs.size(), 2);
}

TEST_F(FpgaUpgrade, TracesEveryStep) {
  auto const images = insertFpga(outdated).directory().string();
  auto const late = {Signal::upstreamBridgePresent, Signal::fpgaPresent};
  // Both devices are held back so that the trace shows both waits. They are released in the order
  // in which the machine waits for them, the bridge first.
  for (auto const device : late) card().hold(device, false);
  loop.runFor(10);
  for (auto const device : late) card().release(device);
  runThrough(DriverState::runFpgaUpgrade);

  std::string trace;
  for (auto const& line : machineTraces()) trace += line + '\n';
  // The raw string begins with a line break, hence the one put before the trace. Its two %s are
  // the directory of the images, once in the configure command and once in the program command.
  EXPECT_EQ('\n' + trace, Vek::format(R"(
2 handleInitialized(): enter
2 handleUpstreamBridgeHardwarePresent(): Upgrade state: uninitialized; upstream bridge hamImpl hardwarePresent=0
1 handleUpstreamBridgeHardwarePresent(): Upstream bridge not present; waiting up to 120 seconds for it to become available...
2 setSmState(): from=uninitialized, to=waitForUpstreamBridgePresent
2 setSmState(): ... clock firing after 120 seconds.
2 handleUpstreamBridgeHardwarePresent(): Upgrade state: waitForUpstreamBridgePresent; upstream bridge hamImpl hardwarePresent=1
2 handleUpstreamBridgeHardwarePresent(): PLX PCIe switch PCI address is: 0001:01:00.0
2 setSmState(): from=waitForUpstreamBridgePresent, to=waitForFpgaPresent
2 setSmState(): ... clock firing after 120 seconds.
2 handleFpgaHardwarePresent(): Upgrade state: waitForFpgaPresent; fpga hamImpl hardwarePresent=0
1 handleFpgaHardwarePresent(): Fpga not present; continuing to wait up to 120 seconds for it to become available...
2 handleFpgaHardwarePresent(): Upgrade state: waitForFpgaPresent; fpga hamImpl hardwarePresent=1
2 setSmState(): from=waitForFpgaPresent, to=checkForUpgrade
2 handleSmStateTransitionClock(): UpgradableFpgaSm state is: checkForUpgrade
2 doCheckForUpgrade(): fpga image revisions: installed=43; available=44
2 setSmState(): from=checkForUpgrade, to=prepareForUpgrade
2 handleSmStateTransitionClock(): UpgradableFpgaSm state is: prepareForUpgrade
2 doEnablePcieSwitchDownstreamBridge(): enable=0
1 doEnablePcieSwitchDownstreamBridge(): PcieSwitch's downstream bridge: Fpga0Bridge is about to be disabled.
1 doPrepareForUpgrade(): Waiting up to 30 seconds for fpga to disappear from PCI bus...
2 setSmState(): from=prepareForUpgrade, to=waitForFpgaRemoval
2 setSmState(): ... clock firing after 30 seconds.
2 handleFpgaHardwarePresent(): Upgrade state: waitForFpgaRemoval; fpga hamImpl hardwarePresent=0
2 handleFpgaHardwarePresent(): Fpga PCI device has disappeared; Ready to upgrade the fpga...
2 setSmState(): from=waitForFpgaRemoval, to=configureFpga
2 handleSmStateTransitionClock(): UpgradableFpgaSm state is: configureFpga
1 doConfigureFpga(): Configure fpga command is: bayward-fpga-tool -aCONFIGURE -fFpga0 -b0001:01:00.0 %s/configure.image
2 handleConfigureFpgaCommandSignalCode(): configureFpgaCommand signal code is: running
2 handleConfigureFpgaCommandSignalCode(): configureFpgaCommand signal code is: exited
2 setSmState(): from=configureFpga, to=programFpga
2 handleSmStateTransitionClock(): UpgradableFpgaSm state is: programFpga
1 doProgramFpga(): Program fpga command is: bayward-fpga-tool -aPROGRAM -fFpga0 -b0001:01:00.0 %s/program.image
2 handleProgramFpgaCommandSignalCode(): programFpgaCommand signal code is: running
2 handleProgramFpgaCommandSignalCode(): programFpgaCommand signal code is: exited
2 setSmState(): from=programFpga, to=upgradedPendingCycle
2 handleSmStateTransitionClock(): UpgradableFpgaSm state is: upgradedPendingCycle
2 doEnablePcieSwitchDownstreamBridge(): enable=1
1 doEnablePcieSwitchDownstreamBridge(): PcieSwitch's downstream bridge: Fpga0Bridge is about to be enabled.
)",
                                      images.c_str(), images.c_str())
                              .str());
}

TEST_F(FpgaUpgrade, LooksAtDevicesThatAreOnTheBusAlreadyButDecidesFromTheEventLoop) {
  auto& fpga = insertFpga(current);
  // The card is kept out of service for a while, so both devices are on the bus before the machine
  // is created.
  card().hold(Signal::inService, false);
  loop.runFor(10);
  card().release(Signal::inService);

  ASSERT_TRUE(runUntil(DriverState::runFpgaUpgrade));
  // The machine has gone through both waits by the time the step is entered. It stops at
  // checkForUpgrade, whose action is left to the loop.
  EXPECT_EQ(machine()->smState(), Machine::checkForUpgrade);
  // The 0 means that the image has not been read yet, not that it holds such a revision.
  EXPECT_EQ(machine()->availableRevision(), 0);
  EXPECT_EQ(runThrough(DriverState::runFpgaUpgrade), DriverState::runFpgaReconfig);
  // A wait for an absent device is announced at level 1, so an empty list shows that neither wait
  // was needed.
  EXPECT_THAT(machineTraces(1), IsEmpty());
  EXPECT_THAT(fpga.invocations(), IsEmpty());
}

TEST_F(FpgaUpgrade, IsForcedOnAnFpgaThatNeverShowsUp) {
  auto& fpga = insertFpga(corrupt);
  ASSERT_TRUE(runUntilMachine(Machine::waitForFpgaPresent));
  auto const start = elapsed();
  loop.runFor(60);
  machine()->handleFpgaHardwarePresent();  // Still absent: the wait goes on to its old deadline.
  ASSERT_TRUE(runUntil(DriverState::poweredOn));

  EXPECT_THAT(machineTraces(0),
              ElementsAre("0 handleSmStateTransitionClock(): Timed out waiting for fpga to show up "
                          "on PCI bus after 120s. Assuming a corrupt image and forcing an "
                          "upgrade..."));
  EXPECT_THAT(machineTraces(), Contains(HasSubstr("installed=0; available=44")));
  // The deadline counts from the entry into the wait. If the call above had started the clock
  // again after 60 seconds, the log would come at about start + 180.
  EXPECT_THAT(logged(upgradedLog), ElementsAre(testing::Field(&Log::time, about(start + 120))));
  EXPECT_EQ(fpga.revision(), 44);
}

TEST(FpgaUpgradeWait, FailsWhenItRunsOut) {
  // The versions in the failure log tell how far the machine got. Without the bridge neither
  // revision has been read, so both are 0.0. The wait for removal comes after the check, so there
  // they are 43.0 and 44.0.
  constexpr char const* noBridge = "upstream bridge to show up on PCI bus after 120 seconds.";
  constexpr char const* noRemoval = "fpga to disappear from PCI bus after 30 seconds.";
  struct {
    std::function<void(Sim::Card&)> fault;
    Machine::SmState waitsIn;
    Vek::Seconds limit;
    std::string awaited;
    std::string versions;
  } const rows[] = {
      {[](auto& card) { card.hold(Signal::upstreamBridgePresent, false); },
       Machine::waitForUpstreamBridgePresent, 120, noBridge, "0.0 to version 0.0"},
      {[](auto& card) { card.hold(Signal::upstreamBridgeListed, false); },
       Machine::waitForUpstreamBridgePresent, 120, noBridge, "0.0 to version 0.0"},
      {[](auto& card) { card.hold(Signal::fpgaPresent, true); }, Machine::waitForFpgaRemoval, 30,
       noRemoval, "43.0 to version 44.0"},
      {[](auto& card) { card.fpga().config->downstreamBridgeName = "NoSuchBridge"; },
       Machine::waitForFpgaRemoval, 30, noRemoval, "43.0 to version 44.0"},
  };
  for (auto const& row : rows) {
    SCOPED_TRACE(&row - rows);
    FpgaSandbox box;
    auto& fpga = box.insertFpga(outdated);
    row.fault(box.card());
    ASSERT_TRUE(box.runUntilMachine(row.waitsIn));
    auto const start = box.elapsed();

    EXPECT_EQ(box.runThrough(DriverState::runFpgaUpgrade), DriverState::powerFailed);
    EXPECT_THAT(box.elapsed() - start, about(row.limit));
    EXPECT_THAT(
        box.machineTraces(0),
        ElementsAre("0 handleSmStateTransitionClock(): Timed out waiting for " + row.awaited));
    EXPECT_THAT(
        box.loggedTexts(failedLog),
        ElementsAre("Failed to perform an upgrade of the FPGA Fpga0 from version " + row.versions));
    // In the row that holds the FPGA on the bus, the bridge was disabled before the wait, so the
    // failure has to enable it again. With the unknown bridge name it was never disabled, and that
    // is why the FPGA does not leave.
    EXPECT_TRUE(fpga.bridge->enabled());
    EXPECT_THAT(fpga.invocations(), IsEmpty());
  }
}

TEST(FpgaUpgradeWait, LooksOnceMoreForTheAddressOfABridgeThatCameWithoutOne) {
  for (bool const presentFromTheStart : {false, true}) {
    SCOPED_TRACE(presentFromTheStart);
    FpgaSandbox box;
    box.insertFpga(outdated);
    box.card().hold(Signal::upstreamBridgeListed, false);
    if (presentFromTheStart) box.card().hold(Signal::upstreamBridgePresent, true);
    ASSERT_TRUE(box.runUntilMachine(Machine::waitForUpstreamBridgePresent));
    auto const start = box.elapsed();
    box.loop.runFor(10);
    // The listing alone does not wake the machine. It sees the address only when it looks again at
    // its deadline.
    box.card().release(Signal::upstreamBridgeListed);

    EXPECT_EQ(box.runThrough(DriverState::runFpgaUpgrade), DriverState::bringUp);
    // The bridge is listed after 10 seconds, yet the upgrade goes on only at 120. What would
    // otherwise be the timeout becomes a last look, and it leaves no level 0 trace.
    EXPECT_THAT(box.elapsed() - start, about(120));
    EXPECT_THAT(box.machineTraces(0), IsEmpty());
  }
}

// The FPGA stays away, and the link goes down for almost as long as it may.
class LinkFlap : public FpgaTest {
 protected:
  void SetUp() override {
    insertFpga(current);
    card().hold(Signal::fpgaPresent, false);
    ASSERT_TRUE(runUntilMachine(Machine::waitForFpgaPresent));
    // Both runs stop one second short of the 120 second limit, so a wait that kept its old
    // deadline in the tests below would soon run out.
    loop.runFor(119);
    // Losing the bridge while still waiting for the FPGA does not fail the upgrade the first time.
    // It sends the machine back to wait for the bridge.
    card().hold(Signal::upstreamBridgePresent, false);
    loop.runFor(119);
    ASSERT_EQ(machine()->smState(), Machine::waitForUpstreamBridgePresent);
  }
};

TEST_F(LinkFlap, StartsBothWaitsAnewTheFirstTime) {
  card().release(Signal::upstreamBridgePresent);
  // Together with SetUp the FPGA has now been away for three times 119 seconds, 357 in all. That
  // is only allowed because each return to a wait starts a full 120 seconds.
  loop.runFor(119);
  card().release(Signal::fpgaPresent);
  EXPECT_EQ(runThrough(DriverState::runFpgaUpgrade), DriverState::runFpgaReconfig);
  EXPECT_THAT(machineTraces(0), IsEmpty());
}

TEST_F(LinkFlap, KeepsAnFpgaThatIsReportedFirstWaitingForItsBridge) {
  card().release(Signal::fpgaPresent);
  // The FPGA alone does not move the machine, which needs the bridge first.
  EXPECT_EQ(machine()->smState(), Machine::waitForUpstreamBridgePresent);
  card().release(Signal::upstreamBridgePresent);
  // The bridge's return takes the machine through waitForFpgaPresent in the same call, because the
  // FPGA is there already and will not be reported again.
  EXPECT_EQ(machine()->smState(), Machine::checkForUpgrade);
}

TEST_F(LinkFlap, FailsTheUpgradeTheSecondTimeWhateverComesBack) {
  card().release(Signal::upstreamBridgePresent);
  // SetUp has used up the one loss that is forgiven, so this second one fails the upgrade even
  // though the machine was only waiting.
  card().hold(Signal::upstreamBridgePresent, false);
  auto const start = elapsed();
  loop.runFor(10);
  // Both devices are absent at this point, so the three values make three changes for each of
  // them. That accounts for the three ignored events per device expected below.
  for (bool const present : {true, false, true}) {
    card().hold(Signal::upstreamBridgePresent, present);
    card().hold(Signal::fpgaPresent, present);
  }

  EXPECT_EQ(runThrough(DriverState::runFpgaUpgrade), DriverState::powerFailed);
  // The failure is reported about 30 seconds after the second loss. The devices that come back
  // after 10 seconds neither call it off nor put it off.
  EXPECT_THAT(elapsed() - start, about(30));
  EXPECT_THAT(machineTraces(0), IsEmpty());
  for (std::string const device : {"Upstream bridge", "Fpga"}) {
    EXPECT_THAT(
        machineTraces(),
        Contains(testing::EndsWith(
                     "(): " + device +
                     " reappearing/disappearing possibly due to pci link flap. Fpga upgrade "
                     "was failed previously, so ignoring this event."))
            .Times(3));
  }
}

TEST_F(FpgaUpgrade, DoesNotBelieveAnFpgaThatIsReportedBehindALostBridge) {
  insertFpga(corrupt);
  auto const bridge = card().pcieSwitch()->upstreamBridge;
  // This observer is set up before the machine exists, so its report of the FPGA can reach the
  // machine ahead of the news that the bridge is gone.
  auto const earlierWatcher = Vek::make<Vek::Observer>(bridge, [&](auto) {
    if (!bridge->hardwarePresent()) card().hold(Signal::fpgaPresent, true);
  });
  ASSERT_TRUE(runUntilMachine(Machine::waitForFpgaPresent));
  card().hold(Signal::upstreamBridgePresent, false);
  // A machine that believed the report would have moved to checkForUpgrade, where the loss of the
  // bridge fails the upgrade. It has to go back to waiting instead.
  EXPECT_EQ(machine()->smState(), Machine::waitForUpstreamBridgePresent);
}

TEST(FpgaUpgradeDevice, FailsItByLeavingTheBusUnasked) {
  // The FPGA's departure is wanted in waitForFpgaRemoval, so that state is paired with the bridge
  // only. The SPI makeup serves for programFpga because an ordinary FPGA has left the bus by then.
  // The last row shows that a machine which found nothing to do can still fail.
  struct {
    Sim::FpgaMakeup fpga;
    Machine::SmState state;
    Signal lost;
  } const rows[] = {
      {outdated, Machine::checkForUpgrade, Signal::upstreamBridgePresent},
      {outdated, Machine::waitForFpgaRemoval, Signal::upstreamBridgePresent},
      {outdated, Machine::configureFpga, Signal::upstreamBridgePresent},
      {outdated, Machine::prepareForUpgrade, Signal::fpgaPresent},
      {outdatedSpi, Machine::programFpga, Signal::fpgaPresent},
      {current, Machine::upToDate, Signal::fpgaPresent},
  };
  for (auto const& row : rows) {
    SCOPED_TRACE(testing::Message() << row.lost << " in " << row.state);
    FpgaSandbox box;
    auto& fpga = box.insertFpga(row.fpga);
    ASSERT_TRUE(box.runUntilMachine(row.state));
    auto const start = box.elapsed();
    box.card().hold(row.lost, false);

    bool const bridge = row.lost == Signal::upstreamBridgePresent;
    EXPECT_EQ(box.runThrough(DriverState::runFpgaUpgrade), DriverState::powerFailed);
    // A lost FPGA fails the step at once. A lost bridge is reported only after 30 seconds, which
    // leaves time to find out that the whole card was pulled.
    EXPECT_THAT(box.elapsed() - start, about(bridge ? 30 : 0));
    EXPECT_THAT(box.machineTraces(0), ElementsAre(bridge ? bridgeLost : fpgaLost));
    EXPECT_EQ(box.logged(failedLog).size(), 1);
    EXPECT_THAT(box.logged(upgradedLog), IsEmpty());
    EXPECT_TRUE(fpga.bridge->enabled());
  }
}

TEST_F(FpgaUpgrade, ThatWasReportedIsTakenBackIfTheFpgaLeavesBeforeTheStepEnds) {
  // The corrupt Fpga1 never shows up and waits 120 seconds before its upgrade is forced. This
  // keeps the step open after Fpga0 has finished.
  auto& fpga = insert({.fpgas = {outdated, corrupt}}).fpga();
  loop.runFor(60);
  EXPECT_EQ(fpga.status->upgradeState(), UpgradeState::upgraded);
  // Until the step ends, the machine keeps watching its device. The loss turns the reported
  // `upgraded` into a failure, which the driver acts on when Fpga1 has reported as well.
  card().hold(Signal::fpgaPresent, false);
  EXPECT_EQ(runThrough(DriverState::runFpgaUpgrade), DriverState::powerFailed);
  EXPECT_THAT(traces, Contains("5 Fpga1 handlePciFpgaStatusUpgradeState(): notifier=Fpga1: Upgrade "
                               "for Fpga0 has failed."));
}

TEST(FpgaUpgradeCard, ThatIsPulledLogsNoFailureAndComesUpWhenItIsBack) {
  for (auto const state : {Machine::waitForFpgaPresent, Machine::waitForFpgaRemoval,
                           Machine::configureFpga, Machine::programFpga}) {
    SCOPED_TRACE(state);
    FpgaSandbox box;
    auto& fpga = box.insertFpga(outdated);
    auto& tool = state == Machine::programFpga ? fpga.programStep : fpga.configureStep;
    tool.behaviourIs(ToolBehaviour::hangs);
    // This stops before the state's action. For the two tool states the loop therefore has to
    // settle once more, so that the tool is running when the link goes.
    ASSERT_TRUE(box.runUntilMachine(state));

    // The link goes before the card is missed.
    if (state >= Machine::configureFpga) box.settle();
    box.card().hold(Signal::upstreamBridgePresent, false);
    // One second less than the 30 after which a lost bridge is reported as a failure. The card has
    // to be missed before that, or a failure would be logged.
    box.loop.runFor(29);
    box.card().presentIs(false);
    box.settle();
    EXPECT_FALSE(box.driver());
    // The driver goes with its card, but a tool that was started runs on. The comparison counts as
    // 1 for the two tool states and as 0 for the waits, so it relies on the order of the
    // enumerators.
    EXPECT_EQ(box.loop.runningChildren(), state >= Machine::configureFpga);

    box.traces.clear();
    // The hanging tool now ends with a failure when its machine no longer exists. It must still be
    // reaped, and nothing may be traced or logged for it.
    tool.behaviourIs(ToolBehaviour::fails);
    box.loop.runFor(box.patience);
    EXPECT_EQ(box.loop.runningChildren(), 0);
    EXPECT_THAT(box.machineTraces(), IsEmpty());
    EXPECT_THAT(box.logs, IsEmpty());

    tool.behaviourIs(ToolBehaviour::succeeds);
    box.card().releaseAll();
    box.card().presentIs(true);
    ASSERT_TRUE(box.runUntil(DriverState::poweredOn));
    EXPECT_EQ(fpga.revision(), 44);
  }
}

TEST_F(FpgaUpgrade, HearsOnlyTheDevicesThatItIsAttachedTo) {
  auto& fpga = insertFpga(corrupt);
  ASSERT_TRUE(runUntilMachine(Machine::waitForFpgaPresent));
  // The call detaches the device and returns it, so the change made next goes unheard.
  EXPECT_EQ(machine()->fpgaHamImplDel(), fpga.device);
  card().hold(Signal::fpgaPresent, true);
  EXPECT_EQ(machine()->smState(), Machine::waitForFpgaPresent);
  // Attaching makes the machine look at the device right away, so the presence it missed is caught
  // up on without a new event.
  machine()->fpgaHamImplIs(fpga.device);
  EXPECT_EQ(machine()->smState(), Machine::checkForUpgrade);
}

// Only a write through the generic interface can leave the machine in such a state.
TEST_F(FpgaUpgrade, InAStateWithoutANameIgnoresItsDeadlineButNotALoss) {
  insertFpga(corrupt);
  ASSERT_TRUE(runUntilMachine(Machine::waitForFpgaPresent));
  machine()->smStateIs(Machine::SmState{42});
  traces.clear();
  // This is longer than the 120 seconds of the wait that the machine was taken out of, so that
  // deadline passes within the run.
  loop.runFor(200);
  EXPECT_EQ(machine()->smState(), Machine::SmState{42});
  EXPECT_THAT(machineTraces(1), IsEmpty());

  // Losing the bridge fails the upgrade in this state too, unlike in waitForFpgaPresent, where the
  // first loss only leads back to the wait for the bridge.
  card().hold(Signal::upstreamBridgePresent, false);
  EXPECT_TRUE(runUntil(DriverState::powerFailed));
  EXPECT_THAT(machineTraces(0), ElementsAre(bridgeLost));
  EXPECT_EQ(logged(failedLog).size(), 1);
}

TEST(FpgaUpgradeState, IsPrintedAndParsedByName) {
  EXPECT_EQ(Bayward::valueToStrep(Machine::waitForFpgaPresent), "'waitForFpgaPresent'");
  // Printing accepts a number without a name, while SmStateInstance() refuses one, as 11 shows
  // below.
  EXPECT_EQ(Bayward::stringValue(Machine::SmState(-1)), "UpgradableFpgaSm::SmState(-1)");
  // The numbers are fixed here along with the names, so an enumerator added in the middle makes
  // this test fail.
  EXPECT_EQ(Vek::strepToValue<Machine::SmState>("upgradeFailed"), 9);
  EXPECT_EQ(Machine::SmStateInstance(10), Machine::SmStateInstance("upToDate"));
  EXPECT_EQ(errorOf<Vek::RangeException>([] { Machine::SmStateInstance(11); }),
            "UpgradableFpgaSm::SmState");
  // Names are matched with their case, and the error for an unknown name differs from the one for
  // an unknown number.
  EXPECT_EQ(errorOf<Vek::RangeException>([] { Machine::SmStateInstance("UpToDate"); }), "SmState");
}

}  // namespace
}  // namespace Testing
