// Brings the firmware of one FPGA up to date while its card powers up, and reports the outcome in
// the FPGA's status. Each group of operations below names the file that holds it.
#pragma once

#include <vector>

#include "platform/hardware/CardStatus.h"
#include "platform/vek/ChildSiginfo.h"
#include "platform/vek/Reactor.h"
#include "platform/vek/Trace.h"

namespace Bayward {

class PcieCardDriver;

template <auto handler>
class PresenceReactor : public Vek::AttributeReactor<Fru::HamImpl::Notifiee,
                                                     Fru::HamImpl::hardwarePresentId, handler> {
 public:
  using PresenceReactor::AttributeReactor::AttributeReactor;
  void onHardwarePresent() override { this->changed(); }
};

template <auto handler>
class CommandReactor : public Vek::AttributeReactor<Vek::ChildSiginfo::NotifieeConst,
                                                    Vek::ChildSiginfo::signalCodeId, handler> {
 public:
  using CommandReactor::AttributeReactor::AttributeReactor;
  void onSignalCode() override { this->changed(); }
};

class UpgradableFpgaSm : public Vek::ReactorOwner {
 public:
  enum SmState : std::uint32_t {
    uninitialized,
    waitForUpstreamBridgePresent,
    waitForFpgaPresent,
    checkForUpgrade,
    prepareForUpgrade,
    waitForFpgaRemoval,
    configureFpga,
    programFpga,
    upgradedPendingCycle,
    upgradeFailed,
    upToDate,
  };

  // Both raise the range exception for what is not a state.
  static SmState SmStateInstance(unsigned number);
  static SmState SmStateInstance(Vek::String8 const& name);

  // Defined in introspection/Types.h.
  class _Type;
  class GenericIf_;
  using SmState_GenericIf_ = Vek::ValueIf<SmState>;
  static Vek::VekType* _fwkType();
  static Vek::VekType* _fwkType_SmState();
  Vek::VekType* fwkType() const override { return _fwkType(); }

  static constexpr Vek::Seconds waitForHardwarePresentTimeout() { return 120.0; }
  static constexpr Vek::Seconds waitForFpgaRemovalTimeout() { return 30.0; }
  static constexpr std::uint8_t maxLinkFlaps() { return 1; }

  using ConfigPtr = Vek::Ptr<Hardware::Fpga::PciFpgaConfig const>;
  using StatusPtr = Vek::Ptr<Hardware::Fpga::PciFpgaStatus>;
  using DeviceDirPtr = Vek::Ptr<Hardware::PciDeviceStatusDir const>;
  using SwitchConfigPtr = Vek::Ptr<Hardware::PcieSwitch::PcieSwitchConfig>;
  using HamPtr = Vek::Ptr<Fru::HamImpl>;
  using ClockPtr = Vek::Ptr<Vek::Clock const>;
  using ChildPtr = Vek::Ptr<Vek::ChildSiginfo const>;

  // ---- Life (UpgradableFpgaSm.cpp)

  // All seven entities are required. The machine has looked at the bus when this returns.
  UpgradableFpgaSm(PcieCardDriver* pcieCardDriver, Vek::String8 cardName, ConfigPtr const& config,
                   StatusPtr const& status, DeviceDirPtr const& pciDeviceStatusDir,
                   SwitchConfigPtr const& pcieSwitchConfig, HamPtr const& upstreamBridgeHamImpl,
                   HamPtr const& fpgaHamImpl, ClockPtr const& smStateTransitionClock,
                   Vek::Seconds cardRemovalTimeout);
  static constexpr Vek::Factory<UpgradableFpgaSm> UpgradableFpgaSmIs{};

  template <class... Args>
  bool builtFrom(Args const&... args) const {
    return std::tuple(pcieCardDriver(), cardName_, config_, status_, pciDeviceStatusDir_,
                      pcieSwitchConfig_, upstreamBridgeHamImpl(), fpgaHamImpl(),
                      smStateTransitionClock(), cardRemovalTimeout_) == std::tie(args...);
  }

  void handleInitialized();
  bool vekInService() const override;
  void vekRetire() override;

  // ---- The state machine (UpgradeSequence.cpp)

  // The new state's action runs, or its wait ends, when the clock fires: never inside this call.
  void setSmState(SmState state, Vek::Seconds fireAfterDelay);
  void handleSmStateTransitionClock();
  void handleUpstreamBridgeHardwarePresent();
  void handleFpgaHardwarePresent();

  // ---- Whether to upgrade (Revisions.cpp)

  void doCheckForUpgrade();
  bool readFpgaImageInstalledRevision();
  bool readFpgaImageAvailableRevision();

  // ---- Writing the image (Commands.cpp)

  void doPrepareForUpgrade();
  void doEnablePcieSwitchDownstreamBridge(bool enable);
  void doConfigureFpga();
  void handleConfigureFpgaCommandSignalCode();
  void doProgramFpga();
  void handleProgramFpgaCommandSignalCode();

  // ---- Plain attributes

  Vek::Name name() const { return config_->name(); }
  PcieCardDriver* pcieCardDriver() const { return pcieCardDriver_.get(); }
  Vek::String8 cardName() const { return cardName_; }
  ConfigPtr config() const { return config_; }
  StatusPtr status() const { return status_; }
  DeviceDirPtr pciDeviceStatusDir() const { return pciDeviceStatusDir_; }
  SwitchConfigPtr pcieSwitchConfig() const { return pcieSwitchConfig_; }
  Vek::Seconds cardRemovalTimeout() const { return cardRemovalTimeout_; }

  Hardware::PciDeviceAddr pcieSwitchPciAddress() const { return pcieSwitchPciAddress_; }
  void pcieSwitchPciAddressIs(Hardware::PciDeviceAddr address) { pcieSwitchPciAddress_ = address; }
  SmState smState() const { return smState_; }
  void smStateIs(SmState state) { smState_ = state; }
  std::uint32_t installedRevision() const { return installedRevision_; }
  void installedRevisionIs(std::uint32_t revision) { installedRevision_ = revision; }
  std::uint32_t availableRevision() const { return availableRevision_; }
  void availableRevisionIs(std::uint32_t revision) { availableRevision_ = revision; }
  bool forceUpgradeOnCorruptImage() const { return forceUpgradeOnCorruptImage_; }
  void forceUpgradeOnCorruptImageIs(bool on) { forceUpgradeOnCorruptImage_ = on; }
  bool useSpiReprogram() const { return useSpiReprogram_; }
  void useSpiReprogramIs(bool on) { useSpiReprogram_ = on; }
  bool initialized() const { return initialized_; }
  void initializedIs(bool on) { initialized_ = on; }
  std::uint8_t numLinkFlaps() const { return numLinkFlaps_; }
  void numLinkFlapsIs(std::uint8_t count) { numLinkFlaps_ = count; }
  void numLinkFlapsInc(std::uint8_t delta) { numLinkFlaps_ += delta; }

  // ---- Entities that are held through a reactor; see Vek::ReactorSlot.

  HamPtr upstreamBridgeHamImpl() const { return upstreamBridgeHamImpl_.entity(); }
  void upstreamBridgeHamImplIs(HamPtr const& ham) { upstreamBridgeHamImpl_.attach(*this, ham); }
  HamPtr upstreamBridgeHamImplDel() { return upstreamBridgeHamImpl_.detach(); }
  auto newUpstreamBridgeHamImpl(HamPtr const& ham) {
    return upstreamBridgeHamImpl_.create(*this, ham);
  }

  HamPtr fpgaHamImpl() const { return fpgaHamImpl_.entity(); }
  void fpgaHamImplIs(HamPtr const& ham) { fpgaHamImpl_.attach(*this, ham); }
  HamPtr fpgaHamImplDel() { return fpgaHamImpl_.detach(); }
  auto newFpgaHamImpl(HamPtr const& ham) { return fpgaHamImpl_.create(*this, ham); }

  ClockPtr smStateTransitionClock() const { return smStateTransitionClock_.entity(); }
  void smStateTransitionClockIs(ClockPtr const& clock) {
    smStateTransitionClock_.attach(*this, clock);
  }
  ClockPtr smStateTransitionClockDel() { return smStateTransitionClock_.detach(); }
  auto newSmStateTransitionClock(ClockPtr const& clock) {
    return smStateTransitionClock_.create(*this, clock);
  }

  ChildPtr configureFpgaCommand() const { return configureFpgaCommand_.entity(); }
  void configureFpgaCommandIs(ChildPtr const& child) { configureFpgaCommand_.attach(*this, child); }
  ChildPtr configureFpgaCommandDel() { return configureFpgaCommand_.detach(); }
  auto newConfigureFpgaCommand(ChildPtr const& child) {
    return configureFpgaCommand_.create(*this, child);
  }

  ChildPtr programFpgaCommand() const { return programFpgaCommand_.entity(); }
  void programFpgaCommandIs(ChildPtr const& child) { programFpgaCommand_.attach(*this, child); }
  ChildPtr programFpgaCommandDel() { return programFpgaCommand_.detach(); }
  auto newProgramFpgaCommand(ChildPtr const& child) {
    return programFpgaCommand_.create(*this, child);
  }

  using VekUpstreamBridgeHamImpl =
      PresenceReactor<&UpgradableFpgaSm::handleUpstreamBridgeHardwarePresent>;
  using VekFpgaHamImpl = PresenceReactor<&UpgradableFpgaSm::handleFpgaHardwarePresent>;
  using VekSmStateTransitionClock =
      Vek::ClockReactor<&UpgradableFpgaSm::handleSmStateTransitionClock>;
  using VekConfigureFpgaCommand =
      CommandReactor<&UpgradableFpgaSm::handleConfigureFpgaCommandSignalCode>;
  using VekProgramFpgaCommand =
      CommandReactor<&UpgradableFpgaSm::handleProgramFpgaCommandSignalCode>;

 private:
  // A command may have ended before it is watched, so attaching looks at it once.
  template <class R>
  using Slot = Vek::ReactorSlot<R, Vek::FirstAttachment::runsHandler>;

  static constexpr Vek::Seconds atOnce = 0.0;

  static Vek::TraceHandle& _defaultTraceHandle();

  void forEachReactor(ReactorVisitor const& visit) const override;
  void deadlineIs(Vek::Seconds time);
  bool checkInitialized(char const* operation) const;

  bool upstreamBridgePresent() const;
  bool fpgaPresent() const;
  bool trySwitchAddressStep();
  void publishUpgraded();
  void publishFailed();

  void cardStateIs(Hardware::Card::CardStatus::CardState state);
  void continueAfter(Vek::ChildSiginfo const& command, char const* step, SmState next,
                     char const* handler);

  Vek::BackPtr<PcieCardDriver> pcieCardDriver_;
  Vek::String8 cardName_;
  ConfigPtr config_;
  StatusPtr status_;
  DeviceDirPtr pciDeviceStatusDir_;
  SwitchConfigPtr pcieSwitchConfig_;
  Vek::Seconds cardRemovalTimeout_;

  Hardware::PciDeviceAddr pcieSwitchPciAddress_;
  SmState smState_ = uninitialized;
  std::uint32_t installedRevision_ = 0;
  std::uint32_t availableRevision_ = 0;
  std::uint8_t numLinkFlaps_ = 0;
  bool forceUpgradeOnCorruptImage_ = false;
  bool useSpiReprogram_ = false;
  bool initialized_ = false;

  Slot<VekUpstreamBridgeHamImpl> upstreamBridgeHamImpl_;
  Slot<VekFpgaHamImpl> fpgaHamImpl_;
  Slot<VekSmStateTransitionClock> smStateTransitionClock_;
  Slot<VekConfigureFpgaCommand> configureFpgaCommand_;
  Slot<VekProgramFpgaCommand> programFpgaCommand_;
};

Vek::Enumeration enumeration(UpgradableFpgaSm::SmState);
inline Vek::VekType* enumType(UpgradableFpgaSm::SmState) {
  return UpgradableFpgaSm::_fwkType_SmState();
}
using Vek::operator<<, Vek::sequenceToValue, Vek::stringValue, Vek::valueToStrep;

// The words of a text, as white space divides them. Quotes mean nothing.
std::vector<Vek::String8> splitString(Vek::String8 const& text);

}  // namespace Bayward
