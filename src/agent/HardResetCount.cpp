/*
 * Stores a serial number and a reset count and tells watchers of changes, with update for
 * assignments and a direct notify for increments.
 */
#include "agent/HardResetCount.h"

namespace Bayward {

void HardResetCount::serialNumIs(Vek::String8 const& serial) {
  update(serialNum_, serial, serialNumId, &NotifieeConst::onSerialNum);
}

void HardResetCount::countIs(std::uint32_t count) {
  update(count_, count, countId, &NotifieeConst::onCount);
}

std::uint32_t HardResetCount::countInc(std::uint32_t delta) {
  auto const count = count_ += delta;
  // Adding zero changes nothing, so nobody is told.
  if (delta != 0) notify(countId, &NotifieeConst::onCount);
  return count;
}

void HardResetCount::zeroReferencesIs(bool) {
  forEachWatcher(zeroReferencesId, [](auto& watcher) { watcher.onZeroReferences(); });
}

}  // namespace Bayward
