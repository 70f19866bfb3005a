#pragma once

#include <limits>

namespace Vek {

using Seconds = double;

inline constexpr Seconds never = std::numeric_limits<Seconds>::infinity();

// The event loop's time: monotonic, and either real or simulated.
Seconds now();

}  // namespace Vek
