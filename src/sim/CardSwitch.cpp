/*
 * Builds the PCIe switch of one card and links it to the supervisor's own switch. The constructor
 * fills the card's config and status, then enters a bridge to the card in the supervisor switch's
 * config and status, which the cards share through the database. The destructor takes those
 * entries out again by name. A reset of the supervisor's bridge reaches an observer, which starts
 * a timer, and when that ends the downstream port is enabled again.
 */
#include "sim/CardSwitch.h"

#include "platform/hardware/Supervisor.h"

namespace Sim {

using namespace Hardware::PcieSwitch;

namespace {

constexpr std::uint32_t windowSize = 0x1000;

Vek::Ptr<BridgeStatus> bridgeStatus(Vek::Name const& name, Vek::Ptr<Port const> const& port) {
  auto bridge = Vek::make<BridgeStatus>(name);
  bridge->port = port;
  return bridge;
}

}  // namespace

CardSwitch::CardSwitch(Database const& database, Vek::Name const& name,
                       Hardware::PciDeviceAddr address)
    : config(Vek::make<PcieSwitchConfig>(name)),
      status(Vek::make<PcieSwitchStatus>(name)),
      upstreamBridge(Vek::make<Fru::PciHamImpl>(name, windowSize, address)),
      supervisorBridge(Vek::make<BridgeConfig>("BridgeTo" + name)),
      database_(database),
      listing_(Vek::make<Hardware::PciDeviceStatus>(name, address)) {
  auto const upstream = Vek::make<BridgeConfig>("UpstreamBridge");
  upstream->ham = Vek::make<Fru::Ham>(name, upstreamBridge);
  config->bridge.insert(upstream);
  config->upstreamBridgeName = upstream->name();
  config->status = status;
  wireToSupervisors();

  bridgeReset_ =
      Vek::make<Timer>(hardwareDelay, [this] { supervisorBridge->disableDownstreamPortIs(false); });
  bridgeObserver_ = Vek::make<Vek::Observer>(supervisorBridge, [this](Vek::AttributeId id) {
    // The timer's own write changes this bridge too, so without the test on the attribute it could
    // start the timer again.
    if (id == BridgeConfig::resetBridgeId) bridgeReset_->start();
  });
}

CardSwitch::~CardSwitch() {
  // The directory outlives the card and would otherwise go on listing its device.
  listedIs(false);
  database_.supervisorSwitch->bridge.erase(supervisorBridge->name());
  database_.supervisorSwitchStatus->bridge.erase(supervisorBridge->name());
}

// Port 0 leads to the supervisor in slot 1, and port 1 to the one in slot 2.
void CardSwitch::wireToSupervisors() {
  auto const link = [this](std::uint32_t slot) {
    return Vek::format("%sToSupervisor%d", config->name(), slot);
  };
  auto const ownCell = Cell::cellId();
  auto const peerCell = ownCell == 1 ? 2 : 1;
  auto const uplinks = Vek::make<Port>("Uplinks");
  for (std::uint32_t const slot : {1, 2}) {
    // In slot 2 with own cell 1, entry 1 gets cell 1 and entry 0 gets cell 2.
    uplinks->portTable[slot - 1] =
        Vek::make<PortRecord>(link(slot), slot == Fru::slotId() ? ownCell : peerCell);
  }
  status->bridge.insert(bridgeStatus(config->upstreamBridgeName, uplinks));

  database_.supervisorSwitch->bridge.insert(supervisorBridge);
  // The port is named with the same string as this slot's uplink record, such as
  // Fabric1ToSupervisor2 in slot 2, so the two ends of the link match.
  database_.supervisorSwitchStatus->bridge.insert(
      bridgeStatus(supervisorBridge->name(), Vek::make<Port>(link(Fru::slotId()))));
}

void CardSwitch::listedIs(bool listed) {
  auto& devices = database_.pciDevices->pciDeviceStatus;
  if (listed) {
    devices.insert(listing_);
  } else {
    devices.erase(listing_->name());
  }
}

}  // namespace Sim
