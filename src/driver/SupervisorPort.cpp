// The supervisor's end of the card's PCIe link. Where a bridge names the card, the driver opens and
// closes it itself; otherwise, and for a link that is stuck, the port resetter has to search.
#include "agent/Trace.h"
#include "driver/PcieCardDriver.h"

namespace Bayward {

// A step of the start-up, which speaks in its name.
void PcieCardDriver::findSupeDownstreamBridge() {
  CARD_TRACE_IN("handleInitialized", 4, "looking for supe downstream port ");
  auto const cardName = name();
  for (auto const& supeSwitch : supePciConfig_->pcieSwitchConfig) {
    for (auto const& bridge : supeSwitch->bridge) {
      if (bridge->cardName != cardName) continue;
      CARD_TRACE_IN("handleInitialized", 4,
                    "found supeDownstreamBr " << supeSwitch->name() << ":" << bridge->name());
      return supeDownstreamBrConfigIs(bridge);
    }
  }
}

void PcieCardDriver::resetStuckDownstreamSupePort() {
  mountedPortResetter(false)->resetStuckDownstreamSupePort();
}

void PcieCardDriver::disableDownstreamSupePort() {
  mountedPortResetter(true)->resetStuckDownstreamSupePort();
}

Vek::Ptr<SupePciePortResetter> PcieCardDriver::mountedPortResetter(bool powerOffInProgress) {
  auto resetter = supePciePortResetterIs(name(), powerOffInProgress);
  resetter->init(entityManager_);
  return resetter;
}

Vek::Ptr<SupePciePortResetter> PcieCardDriver::supePciePortResetterIs(Vek::Name const& name,
                                                                      bool powerOffInProgress) {
  auto const current = supePciePortResetter_;
  if (current && current->name() == name && current->powerOffInProgress() == powerOffInProgress)
    return current;
  supePciePortResetterDel();
  return supePciePortResetter_ = newSupePciePortResetter(name, powerOffInProgress);
}

Vek::Ptr<SupePciePortResetter> PcieCardDriver::supePciePortResetterDel() {
  auto resetter = Vek::takeChild(supePciePortResetter_);
  if (resetter) resetter->parentIs(nullptr);
  return resetter;
}

}  // namespace Bayward
