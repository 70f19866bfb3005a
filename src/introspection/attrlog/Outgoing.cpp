// What the hard-reset count's stream adapter writes. A change goes straight into the output when
// there is room; whatever does not fit waits in a flow-out.
#include "introspection/attrlog/HardResetCountAdapter.h"
#include "model/LoadTime.h"

namespace Bayward {
namespace {

using Adapter = HardResetCount::VekNboAttrLogSa;
using Vek::NboAttrLog::Out;

// Outside a flow-out, a text begins only where it leaves room for other entities' changes.
constexpr std::size_t roomToBeginText = 0xC000;

// All that the far end needs to rebuild the counter.
void writeOrphan(Out& out, Vek::Name const& name, Vek::EntityId id) {
  using namespace Vek::NboAttrLog;
  out.nextHeaderIs({.entityId = logEntityId, .attributeId = orphanId, .variableLength = true});
  out << Out::TransactToken::begin;
  out.currentPayloadSectionIs(PayloadSection::type);
  out << Vek::TypeId{"Bayward::HardResetCount"};
  out.currentPayloadSectionIs(PayloadSection::constructorArguments);
  out << name;
  out.currentPayloadSectionIs(PayloadSection::entityId);
  out << id;
  out << Out::TransactToken::end;
}

}  // namespace

void Adapter::doNotification(Vek::AttributeId id, void*) {
  if (id == serialNumId) onSerialNum();
  if (id == countId) onCount();
}

bool Adapter::overlooksChangeOf(Vek::AttributeId id) {
  return has(ignoringChanges) || (!has(applyingReceivedValue) && handlingFlowInFor(id));
}

// Empty when the change is not to be written.
Vek::Ptr<Out> Adapter::outputForChangeOf(Vek::VekAttr const* attribute) {
  if (!writesChanges() || has(applyingReceivedValue) || !notifier()) return nullptr;
  auto out = nboAttrLogOut();
  if (out && has(needsWritePermission) && !convertedToWritable(false)) doThrowReadOnly(attribute);
  return out;
}

Vek::Ptr<Adapter::FlowOut> Adapter::newFlowOutAt(Vek::AttributeId id) {
  requestFlowOut(false, Vek::NboAttrLog::startWithNothing);
  auto flow = flowOut();
  if (flow) flow->attrIdIs(id);
  return flow;
}

void Adapter::onCount() {
  if (overlooksChangeOf(countId)) return;
  BitOnExit const heard(*this, applyingReceivedValue, false);
  auto const out = outputForChangeOf(hardResetCountAttrs.count);
  if (!out || !clearedToWriteCount(out->hasSufficientBuffer())) return;

  auto const entity = notifier();
  std::uint32_t const count = entity->count();
  entity->streamCounterInc();
  out->writeRecord({.entityId = entityId(), .attributeId = countId, .fixedLength = sizeof count},
                   count);
}

// Otherwise the count is left dirty in the flow-out.
bool Adapter::clearedToWriteCount(bool room) {
  if (has(caughtUp)) {
    if (has(handlingFlowOut) || (room && !has(batched))) return true;
    if (auto const flow = newFlowOutAt(countId)) flow->vekDirtyBitSet0().vekIsCountDirtyIs(true);
    return false;
  }
  bool const cleared = prepareImmediateTransmission(countId, !room);
  if (auto const flow = flowOut()) flow->vekDirtyBitSet0().vekIsCountDirtyIs(!cleared);
  return cleared;
}

bool Adapter::vekHandleSerialNumSerialize() {
  if (overlooksChangeOf(serialNumId)) return false;
  BitOnExit const heard(*this, applyingReceivedValue, false);
  auto const out = outputForChangeOf(hardResetCountAttrs.serialNum);
  if (!out) return true;

  auto const flow = flowOut();
  if (has(caughtUp) || !flow) return sendSerialNumAtOnce(*out);
  if (has(handlingFlowOut)) return sendSerialNumInFlowOut(*out, *flow);

  prepareImmediateTransmission(serialNumId, true);
  flow->vekDirtyBitSet0().vekIsSerialNumDirtyIs(true);
  return false;
}

Adapter::Position Adapter::beginSerialNum() const {
  auto const entity = notifier();
  entity->streamCounterInc();
  return entity->serialNum().iteratorConst();
}

// True when that was the last piece.
bool Adapter::writeSerialNumPiece(Out& out, Position& position) const {
  out.writeRecord({.entityId = entityId(), .attributeId = serialNumId, .variableLength = true},
                  position);
  return position == position.text().iteratorEnd();
}

bool Adapter::sendSerialNumAtOnce(Out& out) {
  auto position = beginSerialNum();
  if (out.accepts(roomToBeginText) && writeSerialNumPiece(out, position)) return true;

  if (auto const flow = newFlowOutAt(serialNumId)) {
    flow->vekDirtyBitSet0().vekIsSerialNumDirtyIs(true);
    flow->outstandingKeysIs(1);
    flow->valueIterIs(position);
  }
  return false;
}

bool Adapter::sendSerialNumInFlowOut(Out& out, FlowOut& flow) {
  auto position = flow.valueIter() ? *flow.valueIter() : beginSerialNum();
  flow.valueIterIs(std::nullopt);
  // An empty text is at its end before it has been written.
  if (position.index() != 0 && position == position.text().iteratorEnd()) return true;

  while (continueFlowOut() && out.acceptsAnyRecord()) {
    if (writeSerialNumPiece(out, position)) return true;
  }
  flow.valueIterIs(position);
  return false;
}

Vek::Ptr<Adapter::FlowOut> Adapter::flowOut() const {
  return Vek::dynamicCast<FlowOut>(Base::flowOut());
}

Vek::Ptr<Vek::NboAttrLog::FlowOut> Adapter::flowOutIs(Vek::Ptr<Out> const& out,
                                                      Vek::ConnectDesc const& connectDesc,
                                                      bool announce, Vek::AttributeId startAttr) {
  return Vek::make<FlowOut>(out, this, connectDesc, announce, startAttr);
}

Vek::AttributeId Adapter::handleAttrFlowOut(Vek::AttributeId startAttr) {
  HandlingScheduledFlowOutAnchor const anchor(*this);
  auto const flow = flowOut();
  if (flow) {
    flow->pauseRequestedIs(false);
    sendPendingAborts(*flow);
  }
  if (startAttr < serialNumId) {
    if (auto const resume = Base::handleAttrFlowOut(startAttr)) return resume;
    if (!continueFlowOut()) return serialNumId;
  }
  if (!flow || startAttr > countId) return Vek::noAttribute;
  if (startAttr <= serialNumId) {
    if (auto const resume = flowOutSerialNum(*flow)) return *resume;
  }
  return flowOutCount(*flow);
}

void Adapter::sendPendingAborts(FlowOut& flow) {
  while (!flow.pendingAborts().empty()) {
    auto const id = *flow.pendingAborts().begin();
    sendTransactionMarker(id, AttrTransactionType::abort, 0);
    flow.pendingAbortDel(id);
  }
}

// Nothing when the flow-out goes on to the count.
std::optional<Vek::AttributeId> Adapter::flowOutSerialNum(FlowOut& flow) {
  flow.attrIdIs(serialNumId);
  auto& dirty = flow.vekDirtyBitSet0();
  bool const due = flow.valueIter() || dirty.vekIsSerialNumDirty();
  bool const sent = !due || vekHandleSerialNumSerialize();
  dirty.vekIsSerialNumDirtyIs(!sent);

  if (flow.pauseRequested()) return serialNumId;
  if (continueFlowOut()) return std::nullopt;
  if (!sent) return serialNumId;
  return flow.hasDirtyAttributes() ? countId : Vek::noAttribute;
}

Vek::AttributeId Adapter::flowOutCount(FlowOut& flow) {
  flow.attrIdIs(countId);
  if (flow.vekDirtyBitSet0().vekIsCountDirty()) onCount();
  return flow.pauseRequested() ? countId : Vek::noAttribute;
}

void Adapter::freeResyncState(Vek::Ptr<Vek::NboAttrLog::FlowOut> const& flowOut) {
  if (flowOut->attrId() == serialNumId) flowOut->valueIterIs(std::nullopt);
}

void Adapter::doSerializeOrphan() {
  writeOrphan(*Vek::validPtr(nboAttrLogOut()), name(), entityId());
  doThis();
}

// Written rather than counted, so that it cannot drift from the record. Every entity id takes the
// same room.
std::size_t Adapter::orphanRecordSize(Vek::Name const& name) {
  auto const scratch = Vek::make<Out>(name, Out::Direction::oneWay);
  writeOrphan(*scratch, name, {});
  return scratch->take().size();
}

}  // namespace Bayward
