// What the hard-reset count's stream adapter does with the records that it receives. Values go
// through the entity's own setters, so its watchers hear them like any other change.
#include "introspection/Types.h"
#include "introspection/attrlog/HardResetCountAdapter.h"

namespace Bayward {
namespace {

using Adapter = HardResetCount::VekNboAttrLogSa;
using ChannelMode = Vek::MsgChannel::Constrainer::VekEntry::Mode;
using Vek::NboAttrLog::FlowIn;
using Vek::NboAttrLog::In;

}  // namespace

// The serial number and the count follow in records of their own.
Vek::Ptr<Vek::Entity> HardResetCount::_Type::newEntity(Vek::Ptr<In> const& input,
                                                       NotifieeConst::Vek_BitSet, std::uint32_t,
                                                       PtrInterface*) const {
  return Vek::make<HardResetCount>(Vek::validPtr(input)->nextString());
}

void Adapter::handleAttrDeserialization(Vek::AttributeId id, DeserializationOptions options,
                                        std::uint32_t length, Vek::Ptr<In> const& input) {
  auto const out = nboAttrLogOut();
  auto const in = input || !out ? input : out->in();
  if (!in) return;

  bool const applies = !input;
  std::optional<BitOnExit> applied;
  if (applies) {
    if (has(applyingReceivedValue)) Vek::throwInternalException("entity reactor is already active");
    bitIs(applyingReceivedValue, true);
    applied.emplace(*this, applyingReceivedValue, false);
    requireWritableByPeer(id);
  }

  switch (id) {
    case serialNumId:
      channelModeIs(ChannelMode::receiving);
      return applies ? receiveSerialNum(*in, length) : onSerialNum();
    case countId: {
      auto const count = in->nextU32();
      if (!applies) return onCount();
      if (auto const entity = notifier()) entity->countIs(count);
      return;
    }
    case Vek::NboAttrLog::syncModeId: return receiveSyncMode(SyncModeInstance(in->nextU32()));
    default: return doBaseVekNboAttrLogSaMsg(id, options, length, input);
  }
}

void Adapter::requireWritableByPeer(Vek::AttributeId id) {
  if (!has(readOnlyProxy) || readOnlyRemoteOk(id) || convertedToWritable(false)) return;
  auto const entity = notifier();
  Vek::throwInternalException(Vek::format("write-update from readonly proxy: %s peerName: %s",
                                          entity ? entity->fullName() : "",
                                          nboAttrLogOut()->peerName()));
}

void Adapter::channelModeIs(ChannelMode mode) const {
  if (auto const& entry = msgChannelEntry()) entry->modeIs(mode);
}

void Adapter::receiveSerialNum(In& in, std::uint32_t length) {
  auto const flow = flowIn();
  if (flow && !flow->iter()) {
    flow->aidIs(serialNumId);
    flow->iterIs(Vek::String8::Iterator());
  }
  Vek::String8::Iterator onHand;
  auto& partial = flow ? *flow->iter() : onHand;
  if (length != 0) {
    In::ReadLimit const limit(in, length);
    in >> partial;
  }

  if (partial.expected() == 0) {
    if (auto const entity = notifier()) entity->serialNumIs(partial.text());
    if (flow) releaseFlowIn(*flow);
  } else if (!flow) {
    if (auto const created = newFlowInAt(serialNumId)) created->iterIs(std::move(onHand));
  }
}

// The mode holds for every log on which the entity has this id. Those adapters take it without
// telling their peers, or it would come straight back to the one that sent it.
void Adapter::receiveSyncMode(SyncMode mode) {
  for (auto const& demuxer : Vek::globalNboAttrLogDemuxerManager()) {
    auto const sibling = demuxer->reactor(entityId());
    if (!sibling || sibling->vekNotifierEntity() != vekNotifierEntity()) continue;
    if (!entityId().isGlobal()) continue;
    BitOnExit const told(*sibling, ignoringChanges, false);
    sibling->bitIs(ignoringChanges, true);
    sibling->syncModeIs(mode);
  }
  channelModeIs(ChannelMode::syncModeReceived);

  auto const entity = notifier();
  if (!entity || mode != SyncMode::suspended) return;
  if (!Vek::dynamicCast<Vek::Dir>(entity->parent())) return;
  bitIs(applyingReceivedValue, false);
  if (auto const entry = Vek::Dir::entryOf(entity.get())) {
    entry->stateIs(Vek::Dir::Entry::State::stale);
  }
}

void Adapter::handleAttrTransaction(Vek::AttributeId id, AttrTransactionType type,
                                    std::uint32_t number) {
  bool const opens = type == AttrTransactionType::open;
  auto flow = flowIn();
  if (!flow && opens && !has(ignoringChanges)) flow = newFlowInAt(id);

  bool const inFlow = flow && flow->aid() == id;
  if (inFlow && type == AttrTransactionType::commit) flow->handlingTransactionIs(true);
  if (id == serialNumId) {
    if (!inFlow) return;
    if (!opens) releaseFlowIn(*flow);
  }
  Base::handleAttrTransaction(id, type, number);
}

Vek::Ptr<FlowIn> Adapter::flowIn() const {
  auto const demuxer = streamDemuxer();
  return demuxer ? demuxer->flowIn(entityId()) : nullptr;
}

Vek::Ptr<FlowIn> Adapter::newFlowInAt(Vek::AttributeId id) const {
  auto const demuxer = streamDemuxer();
  auto flow = demuxer ? demuxer->flowInIs(entityId()) : nullptr;
  if (flow) flow->aidIs(id);
  return flow;
}

// A watcher of the new value may have taken the adapter off its log.
void Adapter::releaseFlowIn(FlowIn& flow) const {
  flow.iterIs(std::nullopt);
  flow.aidIs(Vek::noAttribute);
  if (auto const demuxer = streamDemuxer()) demuxer->flowInDel(entityId());
}

}  // namespace Bayward
