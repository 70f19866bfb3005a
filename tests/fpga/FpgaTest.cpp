/*
 * Runs the event loop until the driver or an FPGA's machine gets where a test wants it, and
 * collects the traces and card states to check.
 */
#include "FpgaTest.h"

#include <algorithm>

namespace Testing {

FpgaSandbox::FpgaSandbox() {
  recordTraces("Card");
  recordTraces("UpgradableFpga");
  chassis.cardStateSinkIs([this](auto const&, CardState state) { cardStates.push_back(state); });
}

Vek::Ptr<Machine> FpgaSandbox::machine(Vek::Name const& fpga) const {
  return driver() ? driver()->upgradableFpgaSm(fpga) : nullptr;
}

bool FpgaSandbox::runUntilMachine(Machine::SmState state) {
  return loop.runFor(patience, [&] { return machine() && machine()->smState() == state; });
}

DriverState FpgaSandbox::runThrough(DriverState step) {
  auto next = DriverState::unknown;
  loop.runFor(patience, [&] {
    auto const states = statesEntered();
    auto const found = std::ranges::find(states, step);
    // The distance is 0 before the step is entered and 1 while it is the latest state, so found[1]
    // exists only beyond that.
    if (states.end() - found > 1) next = found[1];
    return next != DriverState::unknown;
  });
  return next;
}

std::vector<std::string> FpgaSandbox::machineTraces(int highestLevel) const {
  auto const source = std::string(" ") + firstCard + "-Fpga0";
  std::vector<std::string> lines;
  for (auto line : traces) {
    // Position 1 follows a one-digit level, which stoi reads.
    if (line.find(source) != 1 || std::stoi(line) > highestLevel) continue;
    lines.push_back(line.erase(1, source.size()));
  }
  return lines;
}

}  // namespace Testing
