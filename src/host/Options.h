// The host's command line.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "platform/vek/Time.h"
#include "sim/Chassis.h"

namespace Host {

struct TraceLevels {
  Vek::Name facility;
  int first;
  int last;
};

struct Options {
  std::uint16_t cards = Sim::Chassis::defaultCardCount;
  // Empty: until every card is on.
  std::optional<Vek::Seconds> duration;
  bool simulatedTime = false;
  std::optional<std::filesystem::path> runDirectory;
  std::vector<TraceLevels> traces;
  bool help = false;
};

extern char const* const usage;

// Raises an exception whose text says what is wrong.
Options parseOptions(std::span<char const* const> arguments);

}  // namespace Host
