// How the framework attaches a stream adapter to a hard-reset count, finds it and removes it.
#include "introspection/attrlog/HardResetCountAdapter.h"
#include "platform/vek/Reactor.h"

namespace Bayward {
namespace {

using Adapter = Vek::Entity::VekNboAttrLogSa;
using Vek::NboAttrLog::Out;

// The list holds only the adapters' nested notifiees.
template <class Watchers>
std::vector<Vek::Ptr<Adapter>> streamAdaptersAmong(Watchers const& watchers) {
  std::vector<Vek::Ptr<Adapter>> adapters;
  for (auto const* const watcher : watchers) {
    if (auto adapter = Vek::dynamicCast<Adapter>(watcher->vekReactor())) {
      adapters.push_back(std::move(adapter));
    }
  }
  return adapters;
}

bool isOnMsgChannel(Adapter const& adapter) {
  auto const out = adapter.nboAttrLogOut();
  return out && out->in() && out->in()->hasChannelMark();
}

}  // namespace

HardResetCount::VekNboAttrLogSa::VekNboAttrLogSa(Vek_BitSet options,
                                                 Vek::Ptr<HardResetCount> const& entity,
                                                 std::uint32_t number, Vek::Ptr<Out> const& out,
                                                 Vek::PtrInterface* owner)
    : AdaptedReactor(options, number, out, owner) {
  notifieeAdapterIs(VekNboAttrLogSaAdapter_::VekNboAttrLogSaAdapter_Is(entity, this));
  isWeakReferenceIs(has(weakReference));
  AdaptedReactor::notifierIs(entity);
}

Vek::Ptr<Adapter> HardResetCount::vekNboAttrLogSa(Vek::Ptr<Out const> const& out) const {
  return const_cast<HardResetCount*>(this)->vekNboAttrLogSa(out);
}

Vek::Ptr<Adapter> HardResetCount::vekNboAttrLogSa(Vek::Ptr<Out const> const& out) {
  for (auto const& adapter : streamAdaptersAmong(watchers())) {
    if (!out && adapter->hasUnifiedEntityId() && isOnMsgChannel(*adapter)) return adapter;
    if (adapter->nboAttrLogOut() == out) return adapter;
    if (!out) continue;

    auto const demuxer = Vek::demuxFor(out->in());
    if (!demuxer) return nullptr;
    if (!adapter->entityId().isGlobal()) continue;
    auto const sibling = demuxer->reactor(adapter->entityId());
    if (sibling && sibling->vekNotifierEntity() == this) return sibling;
  }
  return nullptr;
}

Vek::Ptr<Adapter> HardResetCount::vekNboAttrLogSaForMsgChannel(
    Vek::Ptr<Adapter> const& adapter) const {
  auto const entry = Vek::validPtr(adapter)->msgChannelEntry();
  for (auto const& other : streamAdaptersAmong(watchers())) {
    if (!other->entityId().isGlobal() || !isOnMsgChannel(*other) || other == adapter) continue;
    if ((!entry && other->hasUnifiedEntityId()) || other->msgChannelEntry() == entry) return other;
  }
  return nullptr;
}

Vek::Ptr<Adapter> HardResetCount::vekNboAttrLogSaIs(NotifieeConst::Vek_BitSet options,
                                                    std::uint32_t number, Vek::Ptr<Out> const& out,
                                                    Vek::PtrInterface* owner) {
  auto const valid = Vek::NboAttrLog::validOutput(out, VekNboAttrLogSa::orphanRecordSize(name()));
  auto const found = vekNboAttrLogSa(valid);
  if (Vek::dynamicCast<VekNboAttrLogSa>(found)) {
    found->optionsIs(options);
    return found;
  }
  if (found) vekNboAttrLogSaDel(out);
  return Vek::makeActive<VekNboAttrLogSa>(options, this, number, out, owner);
}

Vek::Ptr<Adapter> HardResetCount::vekNboAttrLogSaDel(Vek::Ptr<Out> const& out) {
  auto const demuxer = out ? Vek::demuxFor(out->in()) : nullptr;
  auto adapter = demuxer ? vekNboAttrLogSa(out) : nullptr;
  if (adapter) demuxer->reactorDel(adapter->entityId());
  return adapter;
}

}  // namespace Bayward
