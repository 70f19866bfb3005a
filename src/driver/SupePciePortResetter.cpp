/*
 * Resets or disables the supervisor's end of the PCIe link to a card. The supervisor's switch
 * directory is mounted first: init asks for it and doMountsComplete stores it. A reset request
 * then works from the card towards the supervisor: the card's switch yields the link that leads to
 * this supervisor, and the link's name finds the bridge at the other end. Until the mount has
 * completed, or when a lookup fails, the request leaves a trace and changes nothing.
 */
#include "driver/SupePciePortResetter.h"

#include "agent/Trace.h"
#include "driver/PcieCardDriver.h"
#include "platform/hardware/Supervisor.h"

namespace Bayward {
namespace {

using namespace Hardware::PcieSwitch;

// On cell 1 this gives hardware/cell/1/pcieSwitch/plx/config. Mounting and fetching both use it,
// so the two paths cannot drift apart.
Vek::String8 supervisorSwitchPath() {
  return Vek::format("hardware/cell/%d/pcieSwitch/plx/config", Cell::cellId());
}

}  // namespace

SupePciePortResetter::SupePciePortResetter(Vek::Name name, PcieCardDriver* pcieCardDriver,
                                           bool powerOffInProgress)
    : Mounter(std::move(name)),
      pcieCardDriver_(pcieCardDriver),
      powerOffInProgress_(powerOffInProgress) {}

void SupePciePortResetter::init(Vek::Ptr<Statra::EntityManager> const& entityManager) {
  CARD_TRACE(0, "void Bayward::SupePciePortResetter::init(const Ptr&)");
  if (!entityManager) {
    CARD_TRACE(0, "cannot mount the supervisor's PCIe switches without an entity manager");
    return;
  }
  // The mount is only requested here; doMountsComplete carries on with its result.
  auto const group = entityManager->getMountGroup(this);
  group->doMount({supervisorSwitchPath(), "Hardware::PcieSwitch::PcieSwitchConfigDir", "w"});
  group->doClose(false, "", 0.0);
}

void SupePciePortResetter::doMountsComplete(Statra::MountStatus mountStatus,
                                            Vek::Ptr<Statra::EntityManager> const& entityManager) {
  // After a failure the directory is not stored, and findBridgeOn reports it as missing.
  if (mountStatus != Statra::mountSuccess_ || !entityManager) {
    CARD_TRACE(0, "mounting the supervisor's PCIe switches failed (" << mountStatus << ")");
    return;
  }
  CARD_TRACE(0,
             "virtual void Bayward::SupePciePortResetter::doMountsComplete(Statra::MountStatus, "
             "const Ptr&)");
  supePciConfigIs(entityManager->getEntity<PcieSwitchConfigDir>(supervisorSwitchPath()));
}

// The directory is stored before the version moves, so whoever reacts to the version reads the new
// one.
void SupePciePortResetter::supePciConfigIs(SwitchDirPtr const& dir) {
  supePciConfig_ = dir;
  versionInc();
}

void SupePciePortResetter::resetStuckDownstreamSupePort() {
  CARD_TRACE(4, " resetting/disabling supe downstream port ");
  auto const link = findUpstreamLink();
  auto const bridge = link ? findBridgeOn(link->name()) : nullptr;
  if (!bridge) return;

  // Disabling sets a flag, so repeating it changes nothing, while a reset is counted and each call
  // asks for another.
  if (powerOffInProgress_) {
    CARD_TRACE(4, "notifying (disable) " << bridge->name());
    bridge->disableDownstreamPortIs(true);
  } else {
    CARD_TRACE(4, "notifying (reset) " << bridge->name());
    bridge->resetBridgeInc(1);
  }
}

Vek::Ptr<PortRecord const> SupePciePortResetter::findUpstreamLink() const {
  auto const* const driver = pcieCardDriver();
  if (!driver) return missing("card driver");
  auto const config = driver->pcieSwitchConfig();
  auto const status = driver->pcieSwitchStatus();
  if (!config || !status) return missing("configuration or status of the card's switch");

  auto const upstream = status->bridge(config->upstreamBridgeName);
  if (!upstream || !upstream->port) return missing("port for bridge " + config->upstreamBridgeName);
  for (auto const& [number, record] : upstream->port->portTable) {
    // A card's switch can have ports to more than one supervisor; only a record with this
    // supervisor's cell id will do.
    if (!record || record->cellId() != Cell::cellId()) continue;
    if (number == Port::noPort) break;
    return record;
  }
  return missing("upstream port for this supervisor");
}

Vek::Ptr<BridgeConfig> SupePciePortResetter::findBridgeOn(Vek::Name const& link) const {
  if (!supePciConfig_) return missing("supervisor switch configuration");
  for (auto const& supeSwitch : supePciConfig_->pcieSwitchConfig) {
    if (!supeSwitch->status) return missing("status of switch " + supeSwitch->name());
    // The status tells which link a bridge's port is on, but requests go to the configuration, so
    // the match is made in one and the bridge of the same name returned from the other.
    for (auto const& entry : supeSwitch->status->bridge) {
      if (!entry->port || entry->port->name() != link) continue;
      auto const bridge = supeSwitch->bridge(entry->name());
      return bridge ? bridge : missing("configuration of bridge " + entry->name());
    }
  }
  return missing("supervisor bridge on link " + link);
}

// Callers go on regardless: their own deadlines carry the retry or the power-off.
std::nullptr_t SupePciePortResetter::missing(Vek::String8 const& what) const {
  CARD_TRACE_IN("resetStuckDownstreamSupePort", 1,
                "cannot reach the supe downstream port: no " << what);
  // A null pointer literal converts to either lookup's pointer type, so one helper serves both.
  return nullptr;
}

bool SupePciePortResetter::vekInService() const {
  return Vek::inServiceUnder(*this, pcieCardDriver_);
}

// The driver pointer is cleared before the base class retires, so nothing that runs from there on
// reaches the driver through it.
void SupePciePortResetter::vekRetire() {
  pcieCardDriver_ = nullptr;
  Mounter::vekRetire();
}

}  // namespace Bayward
