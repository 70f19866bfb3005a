// What the tests of the FPGA steps share. Each of them also checks that no child is left over.
#pragma once

#include <sys/wait.h>

#include "support/AgentTest.h"

namespace Testing {

using Machine = Bayward::UpgradableFpgaSm;
using Hardware::Fpga::UpgradeState;
using Sim::ToolBehaviour;

inline constexpr char const* upgradedLog = "HARDWARE_FPGA_UPGRADED";
inline constexpr char const* failedLog = "HARDWARE_FPGA_UPGRADEFAILED";
inline constexpr char const* missingRevisionLog = "HARDWARE_FPGA_UPGRADEMISSINGREVISION";

inline Sim::FpgaMakeup const current{.installedRevision = 44, .imageRevision = 44};
inline Sim::FpgaMakeup const outdated{.installedRevision = 43, .imageRevision = 44};
inline Sim::FpgaMakeup const outdatedSpi{.installedRevision = 43, .imageRevision = 44, .spi = true};
inline Sim::FpgaMakeup const corrupt{.installedRevision = std::nullopt, .imageRevision = 44};

// As the first base it goes last, when the chassis has waited for its tools.
struct NoChildLeft {
  ~NoChildLeft() { EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1) << "a child was not reaped"; }
};

class FpgaSandbox : NoChildLeft, public AgentSandbox {
 public:
  FpgaSandbox();

  // A card with just this FPGA.
  Sim::Fpga& insertFpga(Sim::FpgaMakeup const& makeup) {
    return insert({.fpgas = {makeup}}).fpga();
  }
  Sim::Card& card() const { return chassis.card(firstCard); }
  Vek::Ptr<Machine> machine(Vek::Name const& fpga = "Fpga0") const;

  // Stops before the state's action, unless it is the end of a command that leads there.
  [[nodiscard]] bool runUntilMachine(Machine::SmState state);
  // Runs until the driver has been in `step` and left it, and returns where it went.
  DriverState runThrough(DriverState step);

  // What the machines of "Fpga0" have traced, as "<level> <operation>(): <text>".
  std::vector<std::string> machineTraces(int highestLevel = 2) const;

  std::vector<CardState> cardStates;
};

class FpgaTest : public testing::Test, public FpgaSandbox {};

}  // namespace Testing
