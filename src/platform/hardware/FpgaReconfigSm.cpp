#include "platform/hardware/FpgaReconfigSm.h"

namespace Xilinx {

FpgaReconfigSm::FpgaReconfigSm(
    Vek::Ptr<Hardware::Xilinx::PartialReconfigConfig> const& fpgaConfig,
    Vek::Ptr<Hardware::Xilinx::PartialReconfigStatus> const& fpgaStatus,
    Vek::Ptr<Hardware::PciDeviceStatusDir const> const& pciDeviceStatusDir,
    Vek::Ptr<Fru::HamImpl> const& hamImpl, bool responsibleForStaticUpgrade,
    Vek::Ptr<Hardware::PcieSwitch::PcieSwitchConfig> const& pcieSwitchConfig,
    Vek::String8 const& cardName, Vek::Ptr<Vek::Clock const> const& hardwarePresentClock)
    : fpgaConfig_(Vek::validPtr(fpgaConfig)),
      fpgaStatus_(fpgaStatus),
      pciDeviceStatusDir_(pciDeviceStatusDir),
      hamImpl_(hamImpl),
      responsibleForStaticUpgrade_(responsibleForStaticUpgrade),
      pcieSwitchConfig_(pcieSwitchConfig),
      cardName_(cardName) {
  clock_.attach(*this, hardwarePresentClock);
  if (clock_) clock_->timeMinIs(Vek::now() + duration);
}

void FpgaReconfigSm::handleTimeout() {
  if (fpgaStatus_) fpgaStatus_->reconfigStateIs(fpgaConfig_->outcome);
}

void FpgaReconfigSm::forEachReactor(ReactorVisitor const& visit) const {
  Vek::forEachReactorOf(visit, clock_);
}

}  // namespace Xilinx
