// Seconds, the unit of every time, delay and deadline in the agent, and the deadline that never
// comes: an infinity, which compares later than any other and survives any delay added to it.
#pragma once

#include <limits>

namespace Vek {

using Seconds = double;

inline constexpr Seconds never = std::numeric_limits<Seconds>::infinity();

// The event loop's time: monotonic, and either real or simulated.
Seconds now();

}  // namespace Vek
