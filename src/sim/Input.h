// What the agent can read of a card, named so that any of it can be held at a value.
#pragma once

#include "platform/vek/Enumeration.h"

namespace Sim {

// Inputs that change at the same moment are published in this order.
enum class Signal : std::uint32_t {
  // The pins. The last two are only driven, and cannot be held.
  powerGood,
  tempAlert,
  clkReset,
  fpgaReset,
  ecbOn1,
  ecbOn2,
  pcieReset,
  port1Upstream,
  pcieFatalErr,
  ejectorClosed,
  dpmAlert,
  smbusEnable,
  fpgaProgram,
  powerCycle,

  // Their levels are controller states.
  controller,
  pointOfLoad,

  ready,
  pcieReady,
  ntModeConfigured,
  inService,
  upstreamBridgeListed,  // in the directory of PCI devices
  upstreamBridgePresent,
  fpgaPresent,
};

Vek::Enumeration enumeration(Signal);
using Vek::operator<<;

// The index tells a card's controllers, points of load and FPGAs apart.
struct Input {
  constexpr Input(Signal signal, std::size_t index = 0) : signal(signal), index(index) {}
  bool operator==(Input const&) const = default;
  bool operator<(Input const& other) const {
    return signal != other.signal ? signal < other.signal : index < other.index;
  }

  Signal signal;
  std::size_t index;
};

// What an input reads: a pin's value, a flag or a controller state.
struct Level {
  template <class Value>
  requires std::is_integral_v<Value> || std::is_enum_v<Value>
  constexpr Level(Value level) : value(static_cast<std::uint32_t>(level)) {}
  bool operator==(Level const&) const = default;

  std::uint32_t value;
};

}  // namespace Sim
