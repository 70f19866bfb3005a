// The root and what it owns above the drivers, as introspection sees them.
#include "agent/ConfigReactor.h"
#include "agent/HardResetCount.h"
#include "agent/Root.h"
#include "agent/ZorlanCardSsoSm.h"
#include "driver/PcieCardDriver.h"
#include "model/Model.h"

namespace Bayward {
namespace {

constexpr std::array ofConfigReactor{
    Parameter{"config", "Hardware::Card::Config"},
    Parameter{"status", "Hardware::Card::Status"},
    Parameters::powerFuse,
    Parameters::powerFuseEjector,
    Parameters::pciDeviceStatusDir,
    Parameters::entityManager,
    Parameter{"modularSystemConfigSlot", "Hardware::ModularSystem::Config"},
};

constexpr std::array ofSsoSm{
    Parameter{"redundancyStatus", "Redundancy::RedundancyStatus"},
    Parameter{"switchoverEventConfig", "Stage::EventConfig"},
    Parameter{"switchoverStageName", "Vek::String"},
    Parameter{"root", "Bayward::Root"},
};

}  // namespace

void describe(Description& model, Of<HardResetCount>) {
  using H = HardResetCount;
  model.takes(Parameters::name);

  model.announced(154, "vekHasAttrLogInterface", Vek::typeOf<bool>, Flags::baseMethod);
  model.stored(258, "serialNum", &H::serialNum, &H::serialNumIs, Flags::loggedValue);
  model.stored(259, "count", &H::count, &H::countIs, Flags::loggedValue);
  model.key();
}

void describe(Description& model, Of<ConfigReactor>) {
  using C = ConfigReactor;
  model.takes(ofConfigReactor);

  model.activity(Flags::noActivity);
  model.argument(130, "config", &C::config, Flags::watchedArgument);
  model.argument(131, "status", &C::status);
  model.argument(132, "powerFuse", &C::powerFuse);
  model.argument(133, "powerFuseEjector", &C::powerFuseEjector);
  model.argument(134, "pciDeviceStatusDir", &C::pciDeviceStatusDir);
  model.argument(135, "entityManager", &C::entityManager);
  model.argument(136, "modularSystemConfigSlot", &C::modularSystemConfigSlot);
  model.stored(137, "supePciConfig", &C::supePciConfig, &C::supePciConfigIs);
  model.computed(138, "name", &C::name);
  auto& counts = model.members(139, "hardResetCount", &C::hardResetCountMap, &C::hardResetCountIs,
                               &C::hardResetCountDel, std::array{Parameters::name});
  counts.collectionOption = false;
  model.constant(140, "maxHardResets", C::maxHardResets());
  model.method(141, "handleCardConfig", keyed(&C::handleCardConfig),
               Parameter{"name", "Vek::String"});
  model.members(143, "pcieCardDriver", &C::pcieCardDriverMap, &C::pcieCardDriverIs,
                &C::pcieCardDriverDel, Parameters::ofDriver);
  model.stored(144, "nextEarliestPoweronTime", &C::nextEarliestPoweronTime,
               &C::nextEarliestPoweronTimeIs);
  model.reactorSwitches();
}

void describe(Description& model, Of<ZorlanCardSsoSm>) {
  using S = ZorlanCardSsoSm;
  model.takes(ofSsoSm);

  model.method(134, "createSm", &S::createSm);
  model.argument(258, "root", &S::root, Flags::ownerArgument);
  model.reactorSwitches();
}

void describe(Description& model, Of<Root>) {
  using R = Root;
  model.takes(Parameters::name);

  model.baseMethod(258, "doMountsComplete", &R::doMountsComplete, Parameters::mountStatus,
                   Parameters::entityManager);
  model.baseMethod(418, "doInit", &R::doInit);
  model.child(514, "reactor", &R::reactor, &R::reactorIs, &R::reactorDel, ofConfigReactor);
  model.child(515, "zorlanCardSsoSm", &R::zorlanCardSsoSm, &R::zorlanCardSsoSmIs,
              &R::zorlanCardSsoSmDel, ofSsoSm);
  model.constant(516, "ssoAgentName", R::ssoAgentName());
  model.stored(517, "switchoverAgentConfigPath", &R::switchoverAgentConfigPath,
               &R::switchoverAgentConfigPathIs);
  model.stored(518, "config", &R::config, &R::configIs);
  model.stored(519, "status", &R::status, &R::statusIs);
  model.stored(520, "powerFuse", &R::powerFuse, &R::powerFuseIs);
  model.stored(521, "powerFuseEjector", &R::powerFuseEjector, &R::powerFuseEjectorIs);
  model.stored(522, "pciDeviceStatusDir", &R::pciDeviceStatusDir, &R::pciDeviceStatusDirIs);
  model.stored(523, "modularSystemConfigSlot", &R::modularSystemConfigSlot,
               &R::modularSystemConfigSlotIs);
}

}  // namespace Bayward
