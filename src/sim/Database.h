// The state database as the rest of the switch leaves it for the card agent: an entity at every
// path that the agent mounts.
#pragma once

#include "platform/hardware/CardStatus.h"
#include "platform/hardware/SoftwareFuse.h"
#include "platform/statra/EntityManager.h"

namespace Sim {

inline constexpr char const* agentName = "ZorlanCard";

struct Database {
  // Paths that name a cell get the one that Cell::cellId() gives now.
  Database();

  Vek::Ptr<Statra::EntityManager> entityManager;
  Vek::Ptr<Hardware::Card::Config> cardConfig;
  Vek::Ptr<Hardware::Card::Status> cardStatus;
  Vek::Ptr<Power::SoftwareFuse> powerFuse;
  Vek::Ptr<Power::SoftwareFuse> ejectorFuse;
  Vek::Ptr<Hardware::PciDeviceStatusDir> pciDevices;
  Vek::Ptr<Hardware::ModularSystem::Config> slots;
  Vek::Ptr<Hardware::PcieSwitch::PcieSwitchConfig> supervisorSwitch;
  Vek::Ptr<Hardware::PcieSwitch::PcieSwitchStatus> supervisorSwitchStatus;

  // The latest status number that a card was given.
  std::uint32_t insertions = 0;
};

}  // namespace Sim
