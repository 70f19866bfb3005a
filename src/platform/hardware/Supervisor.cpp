#include "platform/hardware/Supervisor.h"

namespace {

struct {
  std::uint16_t cellId = 1;
  std::uint32_t slotId = 1;
  Vek::String8 runDirectory = "/run/bayward";
  Vek::String8 systemRoot;
} supervisor;

}  // namespace

namespace Cell {

std::uint16_t cellId() { return supervisor.cellId; }
void cellIdIs(std::uint16_t id) { supervisor.cellId = id; }
Vek::String8 cellPath() { return Vek::format("cell/%d", cellId()); }

}  // namespace Cell

namespace Fru {

std::uint32_t slotId() { return supervisor.slotId; }
void slotIdIs(std::uint32_t slot) { supervisor.slotId = slot; }

Vek::String8 runDirectory() { return supervisor.runDirectory; }
void runDirectoryIs(Vek::String8 const& directory) { supervisor.runDirectory = directory; }

Vek::String8 systemPath(Vek::String8 const& path) { return supervisor.systemRoot + path; }
void systemRootIs(Vek::String8 const& directory) { supervisor.systemRoot = directory; }

}  // namespace Fru
