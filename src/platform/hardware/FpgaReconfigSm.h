// The platform's partial reconfiguration of one FPGA. This one takes a moment and then reports the
// outcome that its configuration names.
#pragma once

#include <tuple>

#include "platform/hardware/Fpga.h"
#include "platform/hardware/PcieSwitch.h"
#include "platform/vek/Reactor.h"

namespace Xilinx {

class FpgaReconfigSm : public Vek::Typed<FpgaReconfigSm, Vek::ReactorOwner> {
 public:
  static constexpr Vek::Seconds duration = 0.05;

  // The configuration is required. Without a status or a clock the machine never reports.
  FpgaReconfigSm(Vek::Ptr<Hardware::Xilinx::PartialReconfigConfig> const& fpgaConfig,
                 Vek::Ptr<Hardware::Xilinx::PartialReconfigStatus> const& fpgaStatus,
                 Vek::Ptr<Hardware::PciDeviceStatusDir const> const& pciDeviceStatusDir,
                 Vek::Ptr<Fru::HamImpl> const& hamImpl, bool responsibleForStaticUpgrade,
                 Vek::Ptr<Hardware::PcieSwitch::PcieSwitchConfig> const& pcieSwitchConfig,
                 Vek::String8 const& cardName,
                 Vek::Ptr<Vek::Clock const> const& hardwarePresentClock);
  static constexpr Vek::Factory<FpgaReconfigSm> FpgaReconfigSmIs{};

  template <class... Args>
  bool builtFrom(Args const&... args) const {
    return std::tuple(fpgaConfig_, fpgaStatus_, pciDeviceStatusDir_, hamImpl_,
                      responsibleForStaticUpgrade_, pcieSwitchConfig_, cardName_,
                      clock_.entity()) == std::tie(args...);
  }

  Vek::Name name() const { return fpgaConfig_->name(); }
  bool responsibleForStaticUpgrade() const { return responsibleForStaticUpgrade_; }

 private:
  void handleTimeout();
  void forEachReactor(ReactorVisitor const& visit) const override;

  Vek::Ptr<Hardware::Xilinx::PartialReconfigConfig> fpgaConfig_;
  Vek::Ptr<Hardware::Xilinx::PartialReconfigStatus> fpgaStatus_;
  Vek::Ptr<Hardware::PciDeviceStatusDir const> pciDeviceStatusDir_;
  Vek::Ptr<Fru::HamImpl> hamImpl_;
  bool responsibleForStaticUpgrade_;
  Vek::Ptr<Hardware::PcieSwitch::PcieSwitchConfig> pcieSwitchConfig_;
  Vek::String8 cardName_;
  Vek::ReactorSlot<Vek::ClockReactor<&FpgaReconfigSm::handleTimeout>> clock_;
};

}  // namespace Xilinx
