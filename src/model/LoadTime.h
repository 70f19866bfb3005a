// What the library keeps from the moment of its loading, besides the log catalogues.
#pragma once

#include "platform/vek/introspection/VekType.h"

namespace Bayward {

// The entries by which the attribute log names what it refuses to change. Both are null in a
// process whose introspection was off at load.
struct HardResetCountAttrs {
  Vek::VekAttr const* serialNum;
  Vek::VekAttr const* count;
};

extern HardResetCountAttrs const hardResetCountAttrs;

}  // namespace Bayward
