// Everything that happens when the library is loaded. It is in one file because only there is the
// order of static initialisation fixed.
#include "model/LoadTime.h"

#include "agent/LogCatalogue.h"
#include "agent/Root.h"
#include "model/Registration.h"

namespace Bayward {
namespace {

using Vek::VekType;

// The first request for a descriptor registers the model, if introspection is on. After these every
// descriptor exists, so no later request does.
HardResetCountAttrs loadAgentModel() {
  VekType::typeNodeIs(PcieCardDriver::_fwkType_DriverState(),
                      "Bayward::PcieCardDriver::DriverState");
  VekType::typeNodeIs(PcieCardDriver::_fwkType_EjectorHandleState(),
                      "Bayward::PcieCardDriver::EjectorHandleState");
  VekType::typeNodeIs(SupePciePortResetter::_fwkType(), "Bayward::SupePciePortResetter");
  VekType::typeNodeIs(CardPipePowerCycleLogSm::_fwkType(), "Bayward::CardPipePowerCycleLogSm");
  VekType::typeNodeIs(PcieCardDriver::_fwkType(), "Bayward::PcieCardDriver");
  VekType::typeNodeIs(HardResetCount::_fwkType(), "Bayward::HardResetCount");
  auto const& counter = HardResetCount::_fwkType()->attrNode();
  HardResetCountAttrs const kept{counter.attr("serialNum"), counter.attr("count")};
  VekType::typeNodeIs(ConfigReactor::_fwkType(), "Bayward::ConfigReactor");
  VekType::typeNodeIs(ZorlanCardSsoSm::_fwkType(), "Bayward::ZorlanCardSsoSm");
  VekType::typeNodeIs(Root::_fwkType(), "Bayward::Root");
  vekInitBayward();
  return kept;
}

struct FpgaModel {
  FpgaModel() {
    VekType::typeNodeIs(UpgradableFpgaSm::_fwkType_SmState(), "Bayward::UpgradableFpgaSm::SmState");
    VekType::typeNodeIs(UpgradableFpgaSm::_fwkType(), "Bayward::UpgradableFpgaSm");
    vekInitUpgradableFpgaSm();
  }
};

}  // namespace

HardResetCountAttrs const hardResetCountAttrs = loadAgentModel();
LogCatalogue const logCatalogue;

FpgaModel const fpgaModel;
FpgaLogMessages const fpgaLogMessages;

}  // namespace Bayward
