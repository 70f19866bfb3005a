#include "platform/vek/attrlog/StreamAdapter.h"

#include "platform/vek/Trace.h"
#include "platform/vek/attrlog/Demuxer.h"
#include "platform/vek/introspection/VekType.h"

namespace Vek {
namespace {

using namespace NboAttrLog;

constexpr std::uint64_t highestNumber = std::numeric_limits<std::uint32_t>::max();

// Global, and above any id that can be asked for by number. A peer may have announced any id, also
// one that has not been given out here yet.
EntityId newEntityId(Ptr<Demuxer> const& demuxer) {
  static std::uint64_t last = highestNumber;
  do {
    last += 2;
  } while (demuxer && demuxer->reactor({last}));
  return {last};
}

}  // namespace

StreamAdapter::StreamAdapter(Vek_BitSet options, std::uint32_t number, Ptr<Out> const& out,
                             PtrInterface* owner)
    : state_(optionBits(options) | caughtUp | streaming),
      entityId_(number != 0 ? EntityId{number} : newEntityId(demuxFor(out->in()))),
      out_(out.get()),
      demuxer_(demuxFor(out->in()).get()),
      owner_(owner) {}

StreamAdapter::~StreamAdapter() = default;

StreamAdapter::SyncMode StreamAdapter::SyncModeInstance(std::uint32_t value) {
  auto const mode = static_cast<SyncMode>(value);
  if (mode != SyncMode::continuous && mode != SyncMode::suspended) throwRangeException("SyncMode");
  return mode;
}

bool StreamAdapter::hasUnifiedEntityId() const { return entityId_.value <= highestNumber; }

Ptr<Demuxer> StreamAdapter::streamDemuxer() const { return demuxer_.lock(); }

// After a silence only the end that announced the entity sends it again. If both did, they would
// swap their values.
void StreamAdapter::stateIs(Vek_BitSet state) {
  bool const wrote = writesChanges();
  state_ = state;
  if (writesChanges() == wrote) return;
  if (wrote) return abortTransfer();
  if (has(announced)) doRemountSelf();
}

void StreamAdapter::syncModeIs(SyncMode mode) {
  if (mode == syncMode()) return;
  bitIs(suspended, mode == SyncMode::suspended);
  if (auto const entry = Dir::entryOf(vekNotifierEntity()); entry && !has(suspended)) {
    entry->stateIs(Dir::Entry::State::current);
  }

  if (has(ignoringChanges)) return;
  requestFlowOut(false, startWithNothing);
  if (!flowOut_) return;
  flowOut_->syncModeDirty_ = true;
  flowOut_->resumeAt_ = startWithEverything;
}

void StreamAdapter::vekInstantiateSerialize() { requestFlowOut(true, startWithEverything); }

void StreamAdapter::doRemountSelf() { requestFlowOut(false, startWithEverything); }

void StreamAdapter::requestFlowOut(bool announce, AttributeId startAttr) {
  if (auto const demuxer = streamDemuxer()) demuxer->createFlowOut(this, {}, announce, startAttr);
}

// Only a new flow-out can mark attributes dirty, so it takes over what the old one still owes.
void StreamAdapter::openFlowOut(ConnectDesc const& connectDesc, bool announce,
                                AttributeId startAttr) {
  if (flowOut_ && !announce && startAttr == startWithNothing) return;
  abortTransfer();
  auto const old = flowOut_;
  if (old) startAttr = std::min(startAttr, old->resumeAt_);

  flowOut_ = flowOutIs(nboAttrLogOut(), connectDesc, announce || awaitsAnnouncement(), startAttr);
  bitIs(caughtUp, false);
  if (!old) return;
  flowOut_->syncModeDirty_ = old->syncModeDirty_;
  flowOut_->pendingAborts_ = old->pendingAborts_;
}

void StreamAdapter::serveFlowOut() {
  try {
    Expect const expect(ExceptionId::any);
    flowOut_->resumeAt_ = handleAttrFlowOut(flowOut_->resumeAt_);
    if (flowOut_->resumeAt_ != noAttribute) return;
  } catch (...) {
    reportCurrentException(format("gave up sending '%s'", name()));
  }
  closeFlowOut();
}

void StreamAdapter::closeFlowOut() {
  if (flowOut_) freeResyncState(std::exchange(flowOut_, nullptr));
  bitIs(caughtUp, true);
}

AttributeId StreamAdapter::handleAttrFlowOut(AttributeId) {
  if (!flowOut_) return noAttribute;
  if (flowOut_->orphanDirty_) {
    if (!continueFlowOut()) return orphanId;
    doSerializeOrphan();
    flowOut_->orphanDirty_ = false;
  }
  if (flowOut_->syncModeDirty_) {
    if (!continueFlowOut()) return syncModeId;
    auto const mode = static_cast<std::uint32_t>(syncMode());
    nboAttrLogOut()->writeRecord({entityId_, syncModeId, false, sizeof mode}, mode);
    flowOut_->syncModeDirty_ = false;
  }
  return noAttribute;
}

bool StreamAdapter::continueFlowOut() const {
  auto const out = nboAttrLogOut();
  return out && out->acceptsAnyRecord();
}

void StreamAdapter::restartTransfer(AttributeId id) {
  if (!flowOut_) return;
  if (flowOut_->attrId() == id) abortTransfer();
  flowOut_->resumeAt_ = std::min(flowOut_->resumeAt_, id);
}

// Left alone, the adapter would finish the parked text and take the attribute for sent.
void StreamAdapter::abortTransfer() {
  if (!flowOut_ || !flowOut_->valueIter()) return;
  if (flowOut_->valueIter()->index() > 0) flowOut_->pendingAborts_.insert(flowOut_->attrId());
  freeResyncState(flowOut_);
}

void StreamAdapter::leaveLog() {
  closeFlowOut();
  out_ = nullptr;
  demuxer_ = nullptr;
}

void StreamAdapter::doThrowReadOnly(VekAttr const* attribute) const {
  auto const what = attribute ? "attribute '" + attribute->name() + "'" : "an attribute";
  throwInternalException(
      format("%s of read-only entity %s was written", what, valueToStrepOfRawPtr(rawNotifier())));
}

// A plain entity streams nothing, and a newer peer may know attributes that we do not.
void StreamAdapter::doBaseVekNboAttrLogSaMsg(AttributeId id, DeserializationOptions,
                                             std::uint32_t length, Ptr<In> const&) const {
  VEK_TRACE(1, "skipping " << length << " bytes for unknown attribute " << id << " of " << name());
}

void Entity::VekNboAttrLogSa::notifierIs(Ptr<PtrInterface const> const& object) {
  StreamAdapter::notifierIs(object);
  if (auto const demuxer = streamDemuxer(); demuxer && object) demuxer->reactorIs(entityId(), this);
}

void Entity::VekNboAttrLogSa::onZeroReferences() {
  if (auto const demuxer = streamDemuxer()) demuxer->reactorDel(entityId());
}

void Entity::VekNboAttrLogSa::handleRecord(MsgHeader const& header, std::uint32_t length) {
  if (header.marker != MsgHeader::noMarker) {
    auto const type = static_cast<AttrTransactionType>(header.marker - MsgHeader::firstMarker);
    if (type > AttrTransactionType::commit) throwRangeException("AttrTransactionType");
    handleAttrTransaction(header.attributeId, type, header.transactionNumber);
  } else if (has(authoritative)) {
    handleAttrDeserialization(header.attributeId, {}, length, nboAttrLogOut()->in());
  } else {
    applyRecord(header.attributeId, length);
  }
}

void Entity::VekNboAttrLogSa::applyRecord(AttributeId id, std::uint32_t length) {
  Ptr const entity(vekNotifierEntity());
  auto const version = entity ? entity->version() : 0;
  applying_ = id;
  try {
    handleAttrDeserialization(id, {}, length, nullptr);
  } catch (...) {
    applying_ = noAttribute;
    throw;
  }
  applying_ = noAttribute;

  // A text of ours that is half sent is out of date now.
  if (entity && entity->version() != version) restartTransfer(id);
  if (!has(changedWhileApplying)) return;
  bitIs(changedWhileApplying, false);
  requestFlowOut(false, id);
}

bool Entity::VekNboAttrLogSa::handlingFlowInFor(AttributeId id) {
  if (id != applying_) return false;
  bitIs(changedWhileApplying, true);
  return true;
}

void Entity::VekNboAttrLogSa::handleAttrTransaction(AttributeId id, AttrTransactionType type,
                                                    std::uint32_t) {
  auto const demuxer = streamDemuxer();
  auto const flowIn = demuxer ? demuxer->flowIn(entityId()) : nullptr;
  if (!flowIn || flowIn->aid() != id) return;
  if (type == AttrTransactionType::abort || flowIn->handlingTransaction()) {
    demuxer->flowInDel(entityId());
  }
}

bool Entity::VekNboAttrLogSa::convertedToWritable(bool force) {
  if (!force && !has(convertibleToWritable)) return false;
  bitIs(needsWritePermission, false);
  bitIs(readOnlyProxy, false);
  return true;
}

bool Entity::VekNboAttrLogSa::prepareImmediateTransmission(AttributeId id, bool needsRoom) {
  if (has(handlingFlowOut)) {
    if (needsRoom) flowOut()->pauseRequestedIs(true);
    return !needsRoom;
  }
  if (!needsRoom && !has(batched) && !awaitsAnnouncement()) return true;
  restartTransfer(id);
  return false;
}

void Entity::VekNboAttrLogSa::sendTransactionMarker(AttributeId id, AttrTransactionType type,
                                                    std::uint32_t number) {
  auto const marker = static_cast<std::uint8_t>(MsgHeader::firstMarker + static_cast<int>(type));
  nboAttrLogOut()->writeRecord(
      {.entityId = entityId(), .attributeId = id, .transactionNumber = number, .marker = marker});
}

}  // namespace Vek
