// What a simulated card is made of. The defaults give a healthy card with every pin and no FPGA.
#pragma once

#include <optional>
#include <set>
#include <vector>

#include "platform/hardware/Fpga.h"
#include "sim/Input.h"
#include "sim/ProgrammingTool.h"

namespace Sim {

struct FpgaMakeup {
  bool upgradable = true;
  // Empty for a corrupt flash, with which the FPGA stays off the bus until it has been programmed.
  std::optional<std::uint16_t> installedRevision = 1;
  std::uint32_t imageRevision = 1;
  // Upgraded by the SPI flash writer.
  bool spi = false;
  ToolBehaviour configure = ToolBehaviour::succeeds;
  ToolBehaviour program = ToolBehaviour::succeeds;
};

struct CardMakeup {
  // Empty for one that is derived from the card's name.
  Vek::String8 serialNumber = {};

  // A pin that the agent cannot drive is strapped so that the card runs.
  std::set<Signal> withoutPins = {};
  std::set<Signal> withoutPinConfigs = {};
  std::set<Signal> withoutPinStatuses = {};

  std::size_t controllers = 2;
  std::size_t pointsOfLoad = 2;

  bool pcieSwitch = true;
  // Otherwise the supervisor's bridge can only be found by following the link.
  bool bridgeNamesCard = true;
  bool ordoPciHotpluggable = false;
  bool powerCycleStandbyDomainOnFailure = false;

  std::vector<Vek::Name> daughterCards = {};
  // Only a card with a switch has these two.
  std::vector<FpgaMakeup> fpgas = {};
  // How each ends. After `staticUpgraded` the next attempt ends as `done`.
  std::vector<Hardware::Xilinx::ReconfigState> partialReconfigs = {};
};

}  // namespace Sim
