// The course of an upgrade. The FPGA is reached through the card's PCIe switch, so first the switch
// and then the FPGA must be on the bus, and a device that leaves it unasked fails the upgrade.
#include "agent/LogCatalogue.h"
#include "fpga/Trace.h"
#include "fpga/UpgradableFpgaSm.h"

namespace Bayward {
namespace {

using Hardware::Fpga::UpgradeState;

// Messages show a revision as major.minor, and an image has only the first.
constexpr int minorVersion = 0;

}  // namespace

void UpgradableFpgaSm::setSmState(SmState state, Vek::Seconds fireAfterDelay) {
  FPGA_TRACE(2, "from=" << smState_ << ", to=" << state);
  if (fireAfterDelay > 0) FPGA_TRACE(2, "... clock firing after " << fireAfterDelay << " seconds.");
  smStateIs(state);
  deadlineIs(Vek::now() + fireAfterDelay);
}

void UpgradableFpgaSm::handleSmStateTransitionClock() {
  FPGA_TRACE(2, "UpgradableFpgaSm state is: " << smState_);
  if (!checkInitialized(__func__)) return;

  switch (smState_) {
    case uninitialized: return;
    case waitForUpstreamBridgePresent:
      // Nothing announces a device status that is published after the bridge has appeared.
      if (upstreamBridgePresent() && trySwitchAddressStep()) return;
      FPGA_TRACE(0, "Timed out waiting for upstream bridge to show up on PCI bus after "
                        << waitForHardwarePresentTimeout() << " seconds.");
      return setSmState(upgradeFailed, atOnce);
    case waitForFpgaPresent:
      FPGA_TRACE(0, "Timed out waiting for fpga to show up on PCI bus after "
                        << waitForHardwarePresentTimeout()
                        << "s. Assuming a corrupt image and forcing an upgrade...");
      forceUpgradeOnCorruptImageIs(true);
      return setSmState(checkForUpgrade, atOnce);
    case checkForUpgrade: return doCheckForUpgrade();
    case prepareForUpgrade: return doPrepareForUpgrade();
    case waitForFpgaRemoval:
      FPGA_TRACE(0, "Timed out waiting for fpga to disappear from PCI bus after "
                        << waitForFpgaRemovalTimeout() << " seconds.");
      return setSmState(upgradeFailed, atOnce);
    case configureFpga: return doConfigureFpga();
    case programFpga: return doProgramFpga();

    // The driver deletes this machine as soon as it has the last result.
    case upgradedPendingCycle: return publishUpgraded();
    case upgradeFailed: return publishFailed();
    case upToDate: return status_->upgradeStateIs(UpgradeState::upToDate);
  }
}

void UpgradableFpgaSm::publishUpgraded() {
  doEnablePcieSwitchDownstreamBridge(true);
  Vek::log(fpgaLogMessages.HARDWARE_FPGA_UPGRADED, name(), availableRevision_, minorVersion);
  status_->upgradeStateIs(UpgradeState::upgraded);
}

void UpgradableFpgaSm::publishFailed() {
  doEnablePcieSwitchDownstreamBridge(true);
  Vek::log(fpgaLogMessages.HARDWARE_FPGA_UPGRADEFAILED, name(), installedRevision_, minorVersion,
           availableRevision_, minorVersion);
  status_->upgradeStateIs(UpgradeState::failed);
}

bool UpgradableFpgaSm::upstreamBridgePresent() const {
  return upstreamBridgeHamImpl() && upstreamBridgeHamImpl()->hardwarePresent();
}

bool UpgradableFpgaSm::fpgaPresent() const {
  return fpgaHamImpl() && fpgaHamImpl()->hardwarePresent();
}

// A lost bridge most often means that the card is being pulled. So that failure is published only
// after `cardRemovalTimeout`, by when a pulled card's machines are gone.
void UpgradableFpgaSm::handleUpstreamBridgeHardwarePresent() {
  bool const present = upstreamBridgePresent();
  FPGA_TRACE(
      2, "Upgrade state: " << smState_ << "; upstream bridge hamImpl hardwarePresent=" << present);

  switch (smState_) {
    case uninitialized:
      if (present && trySwitchAddressStep()) return;
      if (!present) {
        FPGA_TRACE(1, "Upstream bridge not present; waiting up to "
                          << waitForHardwarePresentTimeout()
                          << " seconds for it to become available...");
      }
      return setSmState(waitForUpstreamBridgePresent, waitForHardwarePresentTimeout());
    case waitForUpstreamBridgePresent:
      if (present) trySwitchAddressStep();
      return;
    case waitForFpgaPresent:
      if (present) return;
      if (numLinkFlaps_ >= maxLinkFlaps()) return setSmState(upgradeFailed, cardRemovalTimeout_);
      numLinkFlapsInc(1);
      return setSmState(waitForUpstreamBridgePresent, waitForHardwarePresentTimeout());
    case upgradeFailed:
      FPGA_TRACE(2,
                 "Upstream bridge reappearing/disappearing possibly due to pci link flap. Fpga "
                 "upgrade was failed previously, so ignoring this event.");
      return;
    default:
      if (present) return;
      FPGA_TRACE(0, "Upstream bridge disappeared unexpectedly during the upgrade.");
      return setSmState(upgradeFailed, cardRemovalTimeout_);
  }
}

// The tools need the switch's address. False, with nothing changed, while it is not published.
bool UpgradableFpgaSm::trySwitchAddressStep() {
  constexpr char const* operation = "handleUpstreamBridgeHardwarePresent";
  auto const upstreamBridgeConfig =
      pcieSwitchConfig_->bridge(pcieSwitchConfig_->upstreamBridgeName);
  auto const ham = upstreamBridgeConfig ? upstreamBridgeConfig->ham : nullptr;
  auto const upstreamBridgePciStatus =
      ham ? pciDeviceStatusDir_->pciDeviceStatus(ham->name()) : nullptr;
  if (!upstreamBridgePciStatus) return false;

  pcieSwitchPciAddressIs(upstreamBridgePciStatus->address());
  FPGA_TRACE_IN(operation, 2,
                "PLX PCIe switch PCI address is: " << pcieSwitchPciAddress_.stringValue());
  setSmState(waitForFpgaPresent, waitForHardwarePresentTimeout());
  handleFpgaHardwarePresent();
  return true;
}

void UpgradableFpgaSm::handleFpgaHardwarePresent() {
  bool const present = fpgaPresent();
  FPGA_TRACE(2, "Upgrade state: " << smState_ << "; fpga hamImpl hardwarePresent=" << present);

  switch (smState_) {
    case waitForUpstreamBridgePresent: return;
    case waitForFpgaPresent:
      if (!upstreamBridgePresent()) return;  // The bridge's own notification decides.
      if (present) return setSmState(checkForUpgrade, atOnce);
      FPGA_TRACE(1, "Fpga not present; continuing to wait up to "
                        << waitForHardwarePresentTimeout()
                        << " seconds for it to become available...");
      return;
    case waitForFpgaRemoval:
      if (present) return;
      FPGA_TRACE(2, "Fpga PCI device has disappeared; Ready to upgrade the fpga...");
      return setSmState(configureFpga, atOnce);
    case upgradeFailed:
      FPGA_TRACE(2,
                 "Fpga reappearing/disappearing possibly due to pci link flap. Fpga upgrade was "
                 "failed previously, so ignoring this event.");
      return;
    default:
      if (present) return;
      FPGA_TRACE(0, "Fpga disappeared unexpectedly during the upgrade.");
      return setSmState(upgradeFailed, atOnce);
  }
}

}  // namespace Bayward
