// A card's PCIe switch, its links to both supervisors, and this supervisor's bridge to it.
#pragma once

#include "sim/Database.h"
#include "sim/Timer.h"

namespace Sim {

class CardSwitch {
 public:
  // The name must be the only one of its kind in the chassis.
  CardSwitch(Database const& database, Vek::Name const& name, Hardware::PciDeviceAddr address);
  CardSwitch(CardSwitch const&) = delete;
  CardSwitch& operator=(CardSwitch const&) = delete;
  ~CardSwitch();

  // Whether the upstream bridge is in the directory of PCI devices.
  void listedIs(bool listed);

  Vek::Ptr<Hardware::PcieSwitch::PcieSwitchConfig> const config;
  Vek::Ptr<Hardware::PcieSwitch::PcieSwitchStatus> const status;
  Vek::Ptr<Fru::PciHamImpl> const upstreamBridge;
  Vek::Ptr<Hardware::PcieSwitch::BridgeConfig> const supervisorBridge;

 private:
  void wireToSupervisors();

  Database const& database_;
  Vek::Ptr<Hardware::PciDeviceStatus const> listing_;
  Vek::Ptr<Timer> bridgeReset_;
  Vek::Ptr<Vek::Observer> bridgeObserver_;
};

}  // namespace Sim
