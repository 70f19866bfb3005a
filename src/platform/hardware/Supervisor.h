// What the process knows of the supervisor that it runs on. Whoever starts the agent sets it.
#pragma once

#include <cstdint>

#include "platform/vek/String.h"

namespace Cell {

std::uint16_t cellId();
void cellIdIs(std::uint16_t id);

// The cell's prefix in the state database.
Vek::String8 cellPath();

}  // namespace Cell

namespace Fru {

// 1 or 2.
std::uint32_t slotId();
void slotIdIs(std::uint32_t slot);

// Where the cards' request pipes live.
Vek::String8 runDirectory();
void runDirectoryIs(Vek::String8 const& directory);

// Where one of the supervisor's fixed files is: at `path` itself, unless a root has been set.
Vek::String8 systemPath(Vek::String8 const& path);
void systemRootIs(Vek::String8 const& directory);

}  // namespace Fru
