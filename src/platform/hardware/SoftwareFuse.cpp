#include "platform/hardware/SoftwareFuse.h"

namespace Power {
namespace {

template <class Value>
Value valueOf(std::map<Vek::String8, Value> const& entries, Vek::String8 const& card) {
  auto const found = entries.find(card);
  return found == entries.end() ? Value{} : found->second;
}

// False when the entry was there already, with this value.
template <class Value>
bool store(std::map<Vek::String8, Value>& entries, Vek::String8 const& card, Value const& value) {
  auto const [entry, added] = entries.try_emplace(card, value);
  return added || std::exchange(entry->second, value) != value;
}

}  // namespace

Vek::String8 SoftwareFuse::powerOffRequested(Vek::String8 const& card) const {
  return valueOf(powerOffRequested_, card);
}

void SoftwareFuse::powerOffRequestedIs(Vek::String8 const& card, Vek::String8 const& reason) {
  if (!store(powerOffRequested_, card, reason)) return;
  notifyKey(powerOffRequestedId, &NotifieeConst::onPowerOffRequested, card);
}

void SoftwareFuse::powerOffRequestedDel(Vek::String8 const& card) {
  if (!powerOffRequested_.erase(card)) return;
  notifyKey(powerOffRequestedId, &NotifieeConst::onPowerOffRequested, card);
}

PowerOffReady SoftwareFuse::powerOffReady(Vek::String8 const& card) const {
  return valueOf(powerOffReady_, card);
}

void SoftwareFuse::powerOffReadyIs(Vek::String8 const& card, PowerOffReady ready) {
  if (!store(powerOffReady_, card, ready)) return;
  notifyKey(powerOffReadyId, &NotifieeConst::onPowerOffReady, card);
}

void SoftwareFuse::powerOffReadyDel(Vek::String8 const& card) {
  if (!powerOffReady_.erase(card)) return;
  notifyKey(powerOffReadyId, &NotifieeConst::onPowerOffReady, card);
}

Vek::Seconds SoftwareFuse::powerCycleRequested(Vek::String8 const& card) const {
  return valueOf(powerCycleRequested_, card);
}

void SoftwareFuse::powerCycleRequestedIs(Vek::String8 const& card, Vek::Seconds time) {
  if (!store(powerCycleRequested_, card, time)) return;
  notifyKey(powerCycleRequestedId, &NotifieeConst::onPowerCycleRequested, card);
}

}  // namespace Power
