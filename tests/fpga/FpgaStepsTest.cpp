// The driver's two FPGA steps: which machines it starts, and what it makes of their results.
#include "FpgaTest.h"

namespace Testing {
namespace {

using Hardware::Xilinx::ReconfigState;
using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;

using FpgaSteps = FpgaTest;

// The ham is not null, but its implementation is a plain HamImpl rather than a PciHamImpl. The gap
// rows below use it to get past a mere null check and still have no PCI device to offer.
Vek::Ptr<Fru::Ham const> notOnPci() {
  return Vek::make<Fru::Ham>("Other", Vek::make<Fru::HamImpl>("Other", 0));
}

// A failed ASSERT leaves only this helper, not the test that called it, so the checks that follow
// in the caller still run.
void switchOff(FpgaSandbox& box) {
  box.chassis.requestPowerOff(firstCard);
  ASSERT_TRUE(box.runUntil(DriverState::poweredOffReadyToBeTurnedOn));
}

TEST_F(FpgaSteps, UpgradeTwoFpgasSideBySideAndCycleTheCardOnceForBoth) {
  auto& card = insert({.fpgas = {outdated, {.imageRevision = 7}, {.upgradable = false}}});
  // With both program tools hanging, the two machines can be caught at work together. The third
  // FPGA is not upgradable, so it gets no machine and adds no child to the count.
  for (auto& fpga : card.fpgas()) fpga.programStep.behaviourIs(ToolBehaviour::hangs);
  loop.runFor(60);
  EXPECT_EQ(loop.runningChildren(), 2);
  EXPECT_FALSE(machine("Fpga2"));

  // Fpga1 is let go first. Its own bridge is enabled again at once, while the driver has to stay
  // in the step until Fpga0 has a result too.
  card.fpga(1).programStep.release();
  loop.runFor(60);
  EXPECT_EQ(driver()->state(), DriverState::runFpgaUpgrade);
  EXPECT_FALSE(card.fpga(0).bridge->enabled());
  EXPECT_TRUE(card.fpga(1).bridge->enabled());

  card.fpga(0).programStep.release();
  ASSERT_TRUE(runUntil(DriverState::poweredOn));
  EXPECT_EQ(card.fpga(0).revision(), 44);
  EXPECT_EQ(card.fpga(1).revision(), 7);
  // One bringUp is the first power-up and the other is the cycle that loads the new images. A
  // cycle for each upgraded FPGA would make three.
  EXPECT_THAT(statesEntered(), Contains(DriverState::bringUp).Times(2));
  EXPECT_THAT(traces,
              testing::IsSupersetOf(
                  {"5 Fabric1 handleState(): UpgradableFpgaSm object created for: Fpga1",
                   "4 Fpga1 handlePciFpgaStatusUpgradeState(): state of Fpga1 is upgraded",
                   "5 Fpga1 handlePciFpgaStatusUpgradeState(): notifier=Fpga1: Upgrade for Fpga0 "
                   "is underway. Not deleting UpgradableFpgaSm objects.",
                   "5 Fpga0 handlePciFpgaStatusUpgradeState(): All UpgradableFpgaSm object(s) "
                   "deleted; notifier: Fpga0"}));
}

TEST(FpgaUpgradeStep, InTestModeWaitsForResultsFromOutsideAndAFailureOutranksAnUpgrade) {
  using enum UpgradeState;
  // Fpga0 reports `first` and Fpga1 reports `last`, which is why each verdict is traced with Fpga1
  // as its source. The last row puts the failure first, so a driver that went by the latest result
  // alone would cycle the card instead.
  struct {
    UpgradeState first, last;
    DriverState next;
    std::string verdict;
  } const rows[] = {
      {upToDate, upToDate, DriverState::runFpgaReconfig,
       "All fpgas are ready to use with up-to-date firmware."},
      {upgraded, upToDate, DriverState::bringUp,
       "Cycling card to load the recently upgraded fpga firmware."},
      {failed, upgraded, DriverState::powerFailed,
       "Fpga firmware upgrade failed at configure or program step."},
  };
  for (auto const& row : rows) {
    SCOPED_TRACE(row.verdict);
    FpgaSandbox box;
    box.setEnvironment("FPGA_UPGRADE_TEST");
    auto& card = box.insert({.fpgas = {outdated, outdated}});
    card.fpga(1).status->upgradeStateIs(upToDate);  // From an earlier power-up.
    ASSERT_TRUE(box.runUntil(DriverState::runFpgaUpgrade));
    // In test mode the step starts no machines. It depends on the status writes made below.
    EXPECT_TRUE(box.driver()->upgradableFpgaSmMap().empty());

    card.fpga(0).status->upgradeStateIs(row.first);
    // This is one second short of the step's 3600 second deadline. If the old upToDate of Fpga1
    // counted as a result, the step would have ended as soon as Fpga0 reported.
    box.loop.runFor(3599);
    EXPECT_EQ(box.driver()->state(), DriverState::runFpgaUpgrade);
    card.fpga(1).status->upgradeStateIs(row.last);
    EXPECT_EQ(box.runThrough(DriverState::runFpgaUpgrade), row.next);
    EXPECT_THAT(box.traces, Contains("5 Fpga1 handlePciFpgaStatusUpgradeState(): " + row.verdict));
  }
}

TEST(FpgaStepsInAVirtualMachine, AreSkippedButForAnUpgradeInTestMode) {
  for (bool const testMode : {false, true}) {
    SCOPED_TRACE(testMode);
    FpgaSandbox box;
    box.setEnvironment("SIMULATION_VMID");
    if (testMode) box.setEnvironment("FPGA_UPGRADE_TEST");
    auto& fpga =
        box.insert({.fpgas = {outdated}, .partialReconfigs = {ReconfigState::failed}}).fpga();
    // This old failure and the reconfiguration that is set to fail would each keep the card from
    // coming up if the driver heeded them, so reaching poweredOn shows that they were passed over.
    fpga.status->upgradeStateIs(UpgradeState::failed);
    box.loop.runFor(60);

    EXPECT_EQ(fpga.status->upgradeState(),
              testMode ? UpgradeState::underWay : UpgradeState::failed);
    if (testMode) fpga.status->upgradeStateIs(UpgradeState::upToDate);
    // The loop does not run between the status write and this check, so in test mode the driver
    // gets from the upgrade step to poweredOn within the write itself.
    EXPECT_EQ(box.driver()->state(), DriverState::poweredOn);
    EXPECT_THAT(box.machineTraces(), IsEmpty());
  }
}

TEST_F(FpgaSteps, WaitForAResultEvenFromAnFpgaThatIsNeverUpgraded) {
  // Fpga1 has no machine that could ever replace its underWay, so the step waits for it until the
  // 3600 seconds are over, although Fpga0 is up to date.
  insert({.fpgas = {current, {.upgradable = false}}})
      .fpga(1)
      .status->upgradeStateIs(UpgradeState::underWay);
  EXPECT_EQ(runThrough(DriverState::runFpgaUpgrade), DriverState::powerFailed);
  EXPECT_GT(elapsed(), 3600);
}

TEST(FpgaStep, IsLeftToItsDeadlineByAGapInTheConfigurationThoughTheRestIsDone) {
  constexpr auto upgrade = DriverState::runFpgaUpgrade, reconfig = DriverState::runFpgaReconfig;
  // Each row takes one piece out of an otherwise complete configuration and names the step that
  // needs it. The reconfig rows pass the upgrade step first, as both FPGAs are current.
  struct {
    DriverState step;
    std::function<void(Sim::Card&)> gap;
  } const rows[] = {
      {upgrade, [](auto& card) { card.pcieSwitch()->config->upstreamBridgeName = "NoSuchBridge"; }},
      {upgrade,
       [](auto& card) { card.pcieSwitch()->config->bridge("UpstreamBridge")->ham = notOnPci(); }},
      {upgrade, [](auto& card) { card.config()->pciFpgaStatus.erase("Fpga0"); }},
      {upgrade, [](auto& card) { card.fpga().config->ham = nullptr; }},
      {upgrade, [](auto& card) { card.fpga().config->ham = notOnPci(); }},
      {reconfig, [](auto& card) { card.config()->partialReconfigStatus.erase("Reconfig0"); }},
      {reconfig,
       [](auto& card) { card.config()->partialReconfigConfig("Reconfig0")->ham = notOnPci(); }},
  };
  for (auto const& row : rows) {
    SCOPED_TRACE(&row - rows);
    FpgaSandbox box;
    row.gap(box.insert({.fpgas = {current, current},
                        .partialReconfigs = {ReconfigState::done, ReconfigState::done}}));
    ASSERT_TRUE(box.runUntil(row.step));
    auto const start = box.elapsed();
    // Fpga0 has no upgrade machine in any row, be it for the gap or because the upgrade step is
    // already over, and Reconfig0 has none either.
    EXPECT_FALSE(box.machine("Fpga0"));
    EXPECT_FALSE(box.driver()->fpgaReconfigSm("Reconfig0"));
    EXPECT_THAT(box.traces, Contains(testing::StartsWith("1 Fabric1 cannot ")));

    EXPECT_EQ(box.runThrough(row.step), DriverState::powerFailed);
    // The time is taken from the entry into the step, so a gap found at the start does not shorten
    // the wait. Only the deadline turns it into a failure.
    EXPECT_THAT(box.elapsed() - start, about(row.step == upgrade ? 3600 : 1800));
  }
}

TEST_F(FpgaSteps, ReplaceTheUpgradeMachinesOfAnInterruptedPass) {
  // Only Fpga1 is kept off the bus. Fpga0 is thus finished with upToDate while the step is still
  // open, and the power-off interrupts the pass between the two results.
  insert({.fpgas = {current, current}}).hold({Signal::fpgaPresent, 1}, false);
  loop.runFor(60);
  ASSERT_EQ(card().fpga(0).status->upgradeState(), UpgradeState::upToDate);
  switchOff(*this);
  auto const leftover = machine();
  ASSERT_TRUE(leftover);
  // The machine outlives the power-off, but it now stands in upgradeFailed although it had
  // reported upToDate. A second pass that kept it would start with a failed machine.
  EXPECT_EQ(leftover->smState(), Machine::upgradeFailed);

  card().releaseAll();
  chassis.withdrawPowerOff(firstCard);
  // 600 seconds are well below the step's 3600, so the card can only be on if the new pass got
  // fresh results for both FPGAs.
  loop.runFor(600);
  EXPECT_EQ(driver()->state(), DriverState::poweredOn);
  EXPECT_THAT(logs, ElementsAre(testing::Field(&Log::id, "HARDWARE_CARD_POWERED_ON")));
}

TEST(FpgaReconfigStep, EndsByItsResultsAndANewStaticImageOutranksAFailure) {
  using enum ReconfigState;
  // A row without `after` must end when the machines report, that is after
  // FpgaReconfigSm::duration. The last row never gets its second result: it runs to the 1800
  // second deadline, and there even a finished static upgrade does not save the card.
  struct {
    std::vector<ReconfigState> outcomes;
    DriverState next;
    Vek::Seconds after = Xilinx::FpgaReconfigSm::duration;
  } const rows[] = {
      {{done, done}, DriverState::poweredOn},
      {{done, failed}, DriverState::powerFailed},
      {{staticUpgradeFailed, done}, DriverState::powerFailed},
      {{staticUpgraded, done}, DriverState::bringUp},
      {{failed, staticUpgraded}, DriverState::bringUp},
      {{ReconfigState{5}}, DriverState::poweredOn},
      {{staticUpgraded, underWay}, DriverState::powerFailed, 1800},
  };
  for (auto const& row : rows) {
    SCOPED_TRACE(testing::PrintToString(row.outcomes));
    FpgaSandbox box;
    box.insert({.partialReconfigs = row.outcomes});
    ASSERT_TRUE(box.runUntil(DriverState::runFpgaReconfig));
    auto const start = box.elapsed();
    EXPECT_EQ(box.runThrough(DriverState::runFpgaReconfig), row.next);
    EXPECT_THAT(box.elapsed() - start, about(row.after));
    // The machines are gone once the step is left, whichever way it ended, the deadline included.
    EXPECT_TRUE(box.driver()->fpgaReconfigSmMap().empty());
  }
}

TEST_F(FpgaSteps, LeaveTheStaticImageToOneMachineAndComeUpAfterItsUpgrade) {
  insert({.partialReconfigs = {ReconfigState::staticUpgraded, ReconfigState::done}});
  ASSERT_TRUE(runUntil(DriverState::runFpgaReconfig));
  std::vector<bool> responsible;
  // The machines have to be asked while the step is running, because the driver drops them when it
  // leaves it.
  for (auto const& image : card().config()->partialReconfigConfig) {
    responsible.push_back(driver()->fpgaReconfigSm(image->name())->responsibleForStaticUpgrade());
    EXPECT_FALSE(
        Vek::dynamicCast<Fru::PciHamImpl>(image->ham->hamImpl())->terminateOnHardwareRemoval());
  }
  EXPECT_THAT(responsible, ElementsAre(true, false));

  ASSERT_TRUE(runUntil(DriverState::poweredOn));
  // The second bringUp is the cycle after the static upgrade. The next pass must not ask for
  // another one.
  EXPECT_THAT(statesEntered(), Contains(DriverState::bringUp).Times(2));
  EXPECT_THAT(traces, Contains("4 Reconfig0 handlePartialReconfigStatus state of Reconfig0 is "
                               "staticUpgraded"));
  EXPECT_THAT(traces, Contains(testing::EndsWith(" Cycling card after fpga static image upgrade")));
}

TEST_F(FpgaSteps, ReplaceAReconfigurationMachineThatHasReportedInAnInterruptedPass) {
  insert({.partialReconfigs = {ReconfigState::done, ReconfigState::underWay}});
  loop.runFor(60);
  switchOff(*this);
  // Both machines outlast the power-off, the one that has reported as well as the one that is
  // still waiting.
  ASSERT_EQ(driver()->fpgaReconfigSmMap().size(), 2);

  card().config()->partialReconfigConfig("Reconfig1")->outcome = ReconfigState::done;
  chassis.withdrawPowerOff(firstCard);
  ASSERT_TRUE(runUntil(DriverState::runFpgaReconfig));
  // The earlier `done` has to be cleared when the step starts again, or it would pass for a result
  // of the new pass.
  EXPECT_EQ(card().config()->partialReconfigStatus("Reconfig0")->reconfigState(),
            ReconfigState::underWay);
  // The 60 seconds tell a new machine from an old one. A kept Reconfig0 machine has reported
  // already, so its status would stay underWay until the 1800 second deadline.
  EXPECT_TRUE(runUntil(DriverState::poweredOn, firstCard, 60));
}

TEST_F(FpgaSteps, DoNotWakeACardThatIsOffForALateReconfigurationResult) {
  insert({.partialReconfigs = {ReconfigState::staticUpgraded}});
  ASSERT_TRUE(runUntil(DriverState::runFpgaReconfig));
  switchOff(*this);
  // The result comes in during this time, when the driver is already off. It must delete the
  // machine but not start the cycle that staticUpgraded otherwise leads to.
  loop.runFor(60);

  EXPECT_THAT(statesEntered(), Contains(DriverState::bringUp).Times(1));
  EXPECT_TRUE(driver()->fpgaReconfigSmMap().empty());
  EXPECT_THAT(traces,
              Contains("5 Reconfig0 Unexpectedly reached here when not in runFpgaReconfig "
                       "state. Expecting current state=poweredOffReadyToBeTurnedOn to power "
                       "off the card; staticUpgraded=1; anyFailed=0"));
}

TEST_F(FpgaSteps, KeepOneMachineToANameAndRefuseOneWithoutAConfiguration) {
  auto& fpga = insertFpga(corrupt);
  ASSERT_TRUE(runUntil(DriverState::runFpgaUpgrade));
  auto const running = machine();
  // The machine is found by its configuration and not by the name in the first argument: asking
  // for "Other" with the configuration of Fpga0 gives back the running machine.
  auto const request = [&](Machine::ConfigPtr const& config) {
    return driver()->upgradableFpgaSmIs("Other", config, {}, {}, {}, {}, {}, {}, 0);
  };
  EXPECT_EQ(request(fpga.config), running);
  EXPECT_EQ(errorOf<Vek::RangeException>([&] { request(nullptr); }),
            "null upgradableFpgaSm_Config parameter to mutator for "
            "Bayward::PcieCardDriver::upgradableFpgaSm not allowed\"");
  EXPECT_EQ(errorOf<Vek::RangeException>(
                [&] { driver()->fpgaReconfigSmIs({}, {}, {}, {}, false, {}, firstCard, {}); }),
            "null fpgaReconfigSm_FpgaConfig parameter to mutator for "
            "Bayward::PcieCardDriver::fpgaReconfigSm not allowed\"");
}

}  // namespace
}  // namespace Testing
