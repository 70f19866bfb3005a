// The last two steps of a power-up: upgrading the FPGAs' firmware, then loading their partial
// images. Each step marks its statuses as under way, starts a state machine per item, and ends when
// every status holds a result. An item that cannot be started is left to the step's deadline.
#include <cstdlib>

#include "agent/Trace.h"
#include "driver/PcieCardDriver.h"

namespace Bayward {
namespace {

using Hardware::Fpga::UpgradeState;
using Hardware::Xilinx::ReconfigState;

// In test mode the results are written from outside.
bool inUpgradeTest() { return std::getenv("FPGA_UPGRADE_TEST") != nullptr; }

// Decides whether the upgrade step has work at all. One upgradable FPGA is enough.
bool hasUpgradableFpga(Hardware::Card::PcieCardConfig const& card) {
  for (auto const& fpga : card.pciFpgaConfig) {
    if (fpga->upgradable) return true;
  }
  return false;
}

// An item without a status never has a result, and the others' must not end the step in its place.
bool lacksUpgradeStatus(Hardware::Card::PcieCardConfig const& card) {
  for (auto const& fpga : card.pciFpgaConfig) {
    if (fpga->upgradable && !card.pciFpgaStatus(fpga->name())) return true;
  }
  return false;
}

// Unlike its counterpart for upgrades, this counts each configured image, as there is no flag that
// exempts one.
bool lacksReconfigStatus(Hardware::Card::PcieCardConfig const& card) {
  for (auto const& image : card.partialReconfigConfig) {
    if (!card.partialReconfigStatus(image->name())) return true;
  }
  return false;
}

// Null when there is no ham to ask, and callers take null to mean that the item cannot be reached
// over PCI.
Vek::Ptr<Fru::PciHamImpl> pciAccess(Vek::Ptr<Fru::Ham const> const& ham) {
  return ham ? Vek::dynamicCast<Fru::PciHamImpl>(ham->hamImpl()) : nullptr;
}

// Finds the bridge by the name that the switch configuration gives as upstream. A missing switch
// or bridge yields null, which startFpgaUpgrade tests for.
Vek::Ptr<Fru::PciHamImpl> upstreamBridgeAccess(PcieCardDriver::SwitchConfigPtr const& cardSwitch) {
  auto const bridge = cardSwitch ? cardSwitch->bridge(cardSwitch->upstreamBridgeName) : nullptr;
  return bridge ? pciAccess(bridge->ham) : nullptr;
}

}  // namespace

// Moves straight on to the reconfiguration step when there is nothing to upgrade. Otherwise the
// state stays as it is, and handlePciFpgaStatusUpgradeState or the deadline ends it.
void PcieCardDriver::enterRunFpgaUpgrade() {
  auto const card = config();
  bool const testing = inUpgradeTest();
  // Simulation skips the upgrade unless test mode is on. In test mode the statuses are marked and
  // the deadline is armed, but no machine is started.
  if (!card || !hasUpgradableFpga(*card) || (inSimulation() && !testing))
    return doSetState(runFpgaReconfig);

  // Armed before any item is started, since an item that cannot be started gives no result and
  // would otherwise hold the step for good.
  armDeadline(fpgaUpgradeTimeout());
  for (auto const& fpga : card->pciFpgaConfig) {
    if (!fpga->upgradable) continue;
    auto const fpgaStatus = card->pciFpgaStatus(fpga->name());
    if (fpgaStatus) fpgaStatus->upgradeStateIs(UpgradeState::underWay);
    // A machine that is left from an interrupted pass would not report again.
    upgradableFpgaSmDel(fpga->name());
    if (!testing) startFpgaUpgrade(fpga, fpgaStatus);
  }
}

void PcieCardDriver::startFpgaUpgrade(Vek::Ptr<Hardware::Fpga::PciFpgaConfig const> const& fpga,
                                      Vek::Ptr<Hardware::Fpga::PciFpgaStatus> const& fpgaStatus) {
  auto const bridgeAccess = upstreamBridgeAccess(pcieSwitchConfig_);
  auto const fpgaAccess = pciAccess(fpga->ham);
  // Returning leaves an existing status at underWay, so the step cannot be taken for finished on
  // the strength of the other FPGAs.
  if (!fpgaStatus || !pciDeviceStatusDir_ || !bridgeAccess || !fpgaAccess) {
    ENTRY_TRACE(1,
                "cannot upgrade " << fpga->name() << ": no status, upstream bridge or PCI access");
    return;
  }
  upgradableFpgaSmIs(name(), fpga, fpgaStatus, pciDeviceStatusDir_, pcieSwitchConfig_, bridgeAccess,
                     fpgaAccess, Vek::activityManager()->clock(), cardRemovalTimeout());
  ENTRY_TRACE(5, "handleState(): UpgradableFpgaSm object created for: " << fpga->name());
}

// A failure outranks an upgrade: cycling the card would only lead back to it.
void FpgaStatusReactor::handlePciFpgaStatusUpgradeState(PcieCardDriver& driver) {
  using enum PcieCardDriver::DriverState;
  CARD_TRACE(4, __func__ << "(): state of " << name() << " is " << notifier()->upgradeState());
  if (notifier()->upgradeState() == UpgradeState::underWay) return;

  // The whole map is judged afresh on each result. With one FPGA upgraded and one failed,
  // cycleCard and anyFailed are both true, and the order of the tests below leads to powerFailed.
  bool allDone = true, cycleCard = false, anyFailed = false;
  for (auto const& fpga : driver.pciFpgaStatusMap()) {
    switch (fpga->notifier()->upgradeState()) {
      case UpgradeState::underWay:
        CARD_TRACE(5, __func__ << "(): notifier=" << name() << ": Upgrade for " << fpga->name()
                               << " is underway. Not deleting UpgradableFpgaSm objects.");
        allDone = false;
        break;
      case UpgradeState::upgraded: cycleCard = true; break;
      case UpgradeState::failed:
        CARD_TRACE(5, __func__ << "(): notifier=" << name() << ": Upgrade for " << fpga->name()
                               << " has failed.");
        anyFailed = true;
        break;
      case UpgradeState::upToDate: break;
    }
  }
  // The map holds only FPGAs that have a status, so the configuration is checked as well for an
  // upgradable one without.
  if (!allDone || (driver.config() && lacksUpgradeStatus(*driver.config()))) return;

  // The machines go before the state changes, so a pass that follows the power cycle starts
  // without them.
  driver.upgradableFpgaSmDelAll();
  CARD_TRACE(5, __func__ << "(): All UpgradableFpgaSm object(s) deleted; notifier: " << name());
  // A result that arrives in another state still clears the machines, but must not move the driver
  // on.
  if (driver.state() != runFpgaUpgrade) {
    CARD_TRACE(
        5, "Unexpectedly reached here when not in runFpgaUpgrade state. Expecting current state="
               << driver.state() << " to power off the card; cycleCard=" << cycleCard
               << "; anyFailed=" << anyFailed);
  } else if (anyFailed) {
    CARD_TRACE(5, __func__ << "(): Fpga firmware upgrade failed at configure or program step.");
    driver.disarmAndSetState(powerFailed);
  } else if (cycleCard) {
    // After the cycle the upgrade step can come round again; if all FPGAs then report upToDate,
    // the driver goes on to reconfiguration.
    CARD_TRACE(5, __func__ << "(): Cycling card to load the recently upgraded fpga firmware.");
    driver.disarmAndSetState(bringUp);
  } else {
    CARD_TRACE(5, __func__ << "(): All fpgas are ready to use with up-to-date firmware.");
    driver.disarmAndSetState(runFpgaReconfig);
  }
}

// Goes straight to poweredOn without a configuration, without images or in simulation. The upgrade
// step's test mode makes no difference here.
void PcieCardDriver::enterRunFpgaReconfig() {
  auto const card = config();
  if (!card || card->partialReconfigConfig.empty() || inSimulation()) return doSetState(poweredOn);

  // All are marked first, so that the first result cannot pass for the last.
  for (auto const& image : card->partialReconfigConfig) {
    if (auto const imageStatus = card->partialReconfigStatus(image->name())) {
      imageStatus->reconfigStateIs(ReconfigState::underWay);
    }
  }
  // Also covers images that the loop below has to pass over, since these stay without a result.
  armDeadline(reconfigTimeout());

  // Given to the first image whose machine is requested, and to no other. If the first of three
  // images has no PCI access, the second gets true and the third false.
  bool responsibleForStaticUpgrade = true;
  for (auto const& image : card->partialReconfigConfig) {
    // A machine that is left from an interrupted pass would not report again.
    fpgaReconfigSmDel(image->name());
    auto const imageStatus = card->partialReconfigStatus(image->name());
    auto const access = pciAccess(image->ham);
    if (!imageStatus || !access) {
      ENTRY_TRACE(1, "cannot reconfigure " << image->name() << ": no status or PCI access");
      continue;
    }
    access->terminateOnHardwareRemovalIs(false);
    fpgaReconfigSmIs(image, imageStatus, pciDeviceStatusDir_, access,
                     std::exchange(responsibleForStaticUpgrade, false), pcieSwitchConfig_, name(),
                     Vek::activityManager()->clock());
  }
}

// Here an upgrade outranks a failure: a partial image may just need the new static one loaded.
void ReconfigStatusReactor::handlePartialReconfigStatus(PcieCardDriver& driver) {
  using enum PcieCardDriver::DriverState;
  CARD_TRACE(4, __func__ << " state of " << name() << " is " << notifier()->reconfigState());
  // Marking the images as under way triggers no evaluation, so the step cannot end while it is
  // being set up.
  if (notifier()->reconfigState() == ReconfigState::underWay) return;

  bool staticUpgraded = false, anyFailed = false;
  for (auto const& image : driver.partialReconfigStatusMap()) {
    switch (image->notifier()->reconfigState()) {
      // One image still under way settles the matter: nothing is deleted and the state stays until
      // a later result.
      case ReconfigState::underWay: return;
      case ReconfigState::done: break;
      case ReconfigState::failed:
      case ReconfigState::staticUpgradeFailed: anyFailed = true; break;
      case ReconfigState::staticUpgraded: staticUpgraded = true; break;
    }
  }
  // An image without a status does not appear in the map, so the loop above cannot notice that it
  // is missing.
  if (driver.config() && lacksReconfigStatus(*driver.config())) return;

  driver.fpgaReconfigSmDelAll();
  if (driver.state() != runFpgaReconfig) {
    CARD_TRACE(
        5, "Unexpectedly reached here when not in runFpgaReconfig state. Expecting current state="
               << driver.state() << " to power off the card; staticUpgraded=" << staticUpgraded
               << "; anyFailed=" << anyFailed);
  } else if (staticUpgraded) {
    CARD_TRACE(5, "Cycling card after fpga static image upgrade");
    driver.disarmAndSetState(bringUp);
  } else {
    // Reached when no static image was upgraded, so one failed image is enough for powerFailed.
    driver.disarmAndSetState(anyFailed ? powerFailed : poweredOn);
  }
}

// Returns the machine already kept under the FPGA's name, if there is one, and ignores the other
// arguments then. That is why enterRunFpgaUpgrade deletes the old machine first: it would
// otherwise get the finished one back.
Vek::Ptr<UpgradableFpgaSm> PcieCardDriver::upgradableFpgaSmIs(
    Vek::String8 const& cardName, Vek::Ptr<Hardware::Fpga::PciFpgaConfig const> const& config,
    Vek::Ptr<Hardware::Fpga::PciFpgaStatus> const& status, DeviceDirPtr const& pciDeviceStatusDir,
    SwitchConfigPtr const& pcieSwitchConfig, Vek::Ptr<Fru::HamImpl> const& upstreamBridgeHamImpl,
    Vek::Ptr<Fru::HamImpl> const& fpgaHamImpl, ClockPtr const& smStateTransitionClock,
    Vek::Seconds cardRemovalTimeout) {
  // Has to come first, because the machines are keyed by the configuration's name, which is read
  // next.
  if (!config) refuseEmptyMember("upgradableFpgaSm_Config", "upgradableFpgaSm");
  if (auto machine = upgradableFpgaSm(config->name())) return machine;
  return newUpgradableFpgaSm(cardName, config, status, pciDeviceStatusDir, pcieSwitchConfig,
                             upstreamBridgeHamImpl, fpgaHamImpl, smStateTransitionClock,
                             cardRemovalTimeout);
}

// Keyed by the image's name in the same way. An existing machine keeps its earlier
// responsibleForStaticUpgrade, whatever is passed here, so enterRunFpgaReconfig deletes it before
// asking.
Vek::Ptr<Xilinx::FpgaReconfigSm> PcieCardDriver::fpgaReconfigSmIs(
    Vek::Ptr<Hardware::Xilinx::PartialReconfigConfig> const& fpgaConfig,
    Vek::Ptr<Hardware::Xilinx::PartialReconfigStatus> const& fpgaStatus,
    DeviceDirPtr const& pciDeviceStatusDir, Vek::Ptr<Fru::HamImpl> const& hamImpl,
    bool responsibleForStaticUpgrade, SwitchConfigPtr const& pcieSwitchConfig,
    Vek::String8 const& cardName, ClockPtr const& hardwarePresentClock) {
  if (!fpgaConfig) refuseEmptyMember("fpgaReconfigSm_FpgaConfig", "fpgaReconfigSm");
  if (auto machine = fpgaReconfigSm(fpgaConfig->name())) return machine;
  return newFpgaReconfigSm(fpgaConfig, fpgaStatus, pciDeviceStatusDir, hamImpl,
                           responsibleForStaticUpgrade, pcieSwitchConfig, cardName,
                           hardwarePresentClock);
}

}  // namespace Bayward
