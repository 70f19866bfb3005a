// What the library keeps from the moment of its loading, besides the log catalogues.
#pragma once

#include <string_view>
#include <utility>
#include <vector>

#include "platform/vek/introspection/VekType.h"

namespace Bayward {

// The entry of a class's descriptor for each attribute and method of its description, in order.
// All are null in a process whose introspection was off at load.
struct KeptEntries {
  std::vector<std::pair<char const*, Vek::VekAttr const*>> entries;

  Vek::VekAttr const* operator[](std::string_view name) const;
};

struct AgentModel {
  KeptEntries supePciePortResetter;
  KeptEntries cardPipePowerCycleLogSm;
  KeptEntries pcieCardDriver;
  KeptEntries hardResetCount;
  KeptEntries configReactor;
  KeptEntries zorlanCardSsoSm;
  KeptEntries root;
};

extern AgentModel const agentModel;

// The entries by which the attribute log names what it refuses to change. Both are null in a
// process whose introspection was off at load.
struct HardResetCountAttrs {
  Vek::VekAttr const* serialNum;
  Vek::VekAttr const* count;
};

extern HardResetCountAttrs const hardResetCountAttrs;

}  // namespace Bayward
