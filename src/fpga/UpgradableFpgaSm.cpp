#include "fpga/UpgradableFpgaSm.h"

#include "agent/Required.h"
#include "driver/PcieCardDriver.h"
#include "fpga/Trace.h"

namespace Bayward {
namespace {

constexpr char const* typeName = "UpgradableFpgaSm";

}  // namespace

UpgradableFpgaSm::UpgradableFpgaSm(PcieCardDriver* pcieCardDriver, Vek::String8 cardName,
                                   ConfigPtr const& config, StatusPtr const& status,
                                   DeviceDirPtr const& pciDeviceStatusDir,
                                   SwitchConfigPtr const& pcieSwitchConfig,
                                   HamPtr const& upstreamBridgeHamImpl, HamPtr const& fpgaHamImpl,
                                   ClockPtr const& smStateTransitionClock,
                                   Vek::Seconds cardRemovalTimeout)
    : pcieCardDriver_(pcieCardDriver),
      cardName_(std::move(cardName)),
      config_(required(config, "config", typeName)),
      status_(required(status, "status", typeName)),
      pciDeviceStatusDir_(required(pciDeviceStatusDir, "pciDeviceStatusDir", typeName)),
      pcieSwitchConfig_(required(pcieSwitchConfig, "pcieSwitchConfig", typeName)),
      cardRemovalTimeout_(cardRemovalTimeout) {
  newUpstreamBridgeHamImpl(required(upstreamBridgeHamImpl, "upstreamBridgeHamImpl", typeName));
  newFpgaHamImpl(required(fpgaHamImpl, "fpgaHamImpl", typeName));
  newSmStateTransitionClock(required(smStateTransitionClock, "smStateTransitionClock", typeName));
  handleInitialized();
}

void UpgradableFpgaSm::handleInitialized() {
  FPGA_TRACE(2, "enter");
  if (!upstreamBridgeHamImpl() || !fpgaHamImpl() || !smStateTransitionClock()) {
    FPGA_TRACE(1, "cannot start without both devices and the clock");
    return;
  }
  deadlineIs(Vek::never);
  fpgaHamImpl()->probeOffsetIs(config_->upgrade.revisionRegisterOffset);
  handleUpstreamBridgeHardwarePresent();
  initializedIs(true);
}

bool UpgradableFpgaSm::checkInitialized(char const* operation) const {
  if (!initialized_) FPGA_TRACE_IN(operation, 1, "not initialized");
  return initialized_;
}

void UpgradableFpgaSm::deadlineIs(Vek::Seconds time) {
  if (smStateTransitionClock_) smStateTransitionClock_->timeMinIs(time);
}

void UpgradableFpgaSm::forEachReactor(ReactorVisitor const& visit) const {
  Vek::forEachReactorOf(visit, upstreamBridgeHamImpl_, fpgaHamImpl_, smStateTransitionClock_,
                        configureFpgaCommand_, programFpgaCommand_);
}

Vek::TraceHandle& UpgradableFpgaSm::_defaultTraceHandle() {
  static Vek::TraceHandle handle("UpgradableFpga", false);
  return handle;
}

Vek::Enumeration enumeration(UpgradableFpgaSm::SmState) {
  using enum UpgradableFpgaSm::SmState;
  static constexpr Vek::Enumerator names[] = {
      {uninitialized, "uninitialized"},
      {waitForUpstreamBridgePresent, "waitForUpstreamBridgePresent"},
      {waitForFpgaPresent, "waitForFpgaPresent"},
      {checkForUpgrade, "checkForUpgrade"},
      {prepareForUpgrade, "prepareForUpgrade"},
      {waitForFpgaRemoval, "waitForFpgaRemoval"},
      {configureFpga, "configureFpga"},
      {programFpga, "programFpga"},
      {upgradedPendingCycle, "upgradedPendingCycle"},
      {upgradeFailed, "upgradeFailed"},
      {upToDate, "upToDate"},
  };
  return {typeName, "SmState", names};
}

UpgradableFpgaSm::SmState UpgradableFpgaSm::SmStateInstance(unsigned number) {
  return Vek::enumInstance<SmState>(number);
}

UpgradableFpgaSm::SmState UpgradableFpgaSm::SmStateInstance(Vek::String8 const& name) {
  return Vek::enumInstance<SmState>(name);
}

bool UpgradableFpgaSm::vekInService() const { return Vek::inServiceUnder(*this, pcieCardDriver_); }

void UpgradableFpgaSm::vekRetire() {
  pcieCardDriver_ = nullptr;
  ReactorOwner::vekRetire();
}

}  // namespace Bayward
