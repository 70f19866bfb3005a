// Everything that happens when the library is loaded. It is in one file because only there is the
// order of static initialisation fixed.
#include "model/LoadTime.h"

#include <algorithm>

#include "agent/LogCatalogue.h"
#include "agent/Root.h"
#include "model/Model.h"
#include "model/Registration.h"

namespace Bayward {
namespace {

using Vek::VekType;

// Names a class's descriptor, and looks up each attribute and method of its description there at
// once, in the description's order: a process whose introspection was off at load finds none.
template <class T>
KeptEntries nameAndKeep(char const* fullName) {
  VekType::typeNodeIs(T::_fwkType(), fullName);
  auto const& scope = T::_fwkType()->attrNode();
  auto const description = descriptionOf<T>();
  KeptEntries kept;
  for (auto const& row : description.rows()) {
    if (row.enumerators.empty()) kept.entries.emplace_back(row.name, scope.attr(row.name));
  }
  return kept;
}

// The first request for a descriptor registers the model, if introspection is on. After these every
// descriptor exists, so no later request does.
AgentModel loadAgentModel() {
  AgentModel model;
  VekType::typeNodeIs(PcieCardDriver::_fwkType_DriverState(),
                      "Bayward::PcieCardDriver::DriverState");
  VekType::typeNodeIs(PcieCardDriver::_fwkType_EjectorHandleState(),
                      "Bayward::PcieCardDriver::EjectorHandleState");
  model.supePciePortResetter = nameAndKeep<SupePciePortResetter>("Bayward::SupePciePortResetter");
  model.cardPipePowerCycleLogSm =
      nameAndKeep<CardPipePowerCycleLogSm>("Bayward::CardPipePowerCycleLogSm");
  model.pcieCardDriver = nameAndKeep<PcieCardDriver>("Bayward::PcieCardDriver");
  model.hardResetCount = nameAndKeep<HardResetCount>("Bayward::HardResetCount");
  model.configReactor = nameAndKeep<ConfigReactor>("Bayward::ConfigReactor");
  model.zorlanCardSsoSm = nameAndKeep<ZorlanCardSsoSm>("Bayward::ZorlanCardSsoSm");
  model.root = nameAndKeep<Root>("Bayward::Root");
  vekInitBayward();
  return model;
}

struct FpgaModel {
  FpgaModel() {
    VekType::typeNodeIs(UpgradableFpgaSm::_fwkType_SmState(), "Bayward::UpgradableFpgaSm::SmState");
    VekType::typeNodeIs(UpgradableFpgaSm::_fwkType(), "Bayward::UpgradableFpgaSm");
    vekInitUpgradableFpgaSm();
  }
};

}  // namespace

Vek::VekAttr const* KeptEntries::operator[](std::string_view name) const {
  auto const entry = std::ranges::find(
      entries, name, [](auto const& kept) { return std::string_view(kept.first); });
  return entry == entries.end() ? nullptr : entry->second;
}

AgentModel const agentModel = loadAgentModel();
HardResetCountAttrs const hardResetCountAttrs{agentModel.hardResetCount["serialNum"],
                                              agentModel.hardResetCount["count"]};
LogCatalogue const logCatalogue;

FpgaModel const fpgaModel;
FpgaLogMessages const fpgaLogMessages;

}  // namespace Bayward
