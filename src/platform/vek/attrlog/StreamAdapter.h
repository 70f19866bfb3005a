// A stream adapter ties one entity to one attribute log. An entity's class derives its own, which
// knows the attributes; these bases hold the state word and decide when it may write.
#pragma once

#include "platform/vek/attrlog/Flow.h"
#include "platform/vek/attrlog/MsgChannel.h"

namespace Vek {

class VekAttr;

namespace NboAttrLog {
class Demuxer;
}

class StreamAdapter : public PtrInterface::NotifieeConst {
 public:
  enum StateBit : Vek_BitSet {
    needsWritePermission = 0x00000004,   // Local changes are errors.
    readOnlyProxy = 0x00000008,          // Received values are errors.
    applyingReceivedValue = 0x00000010,  // The next change is the peer's own.
    suspended = 0x00000020,              // By the sync mode.
    weakReference = 0x00000040,
    authoritative = 0x00000080,  // A received value is not applied, but answered with our own.
    muted = 0x00000100,
    convertibleToWritable = 0x00000200,
    ignoringChanges = 0x00002000,
    caughtUp = 0x00100000,  // There is no flow-out to overtake.
    announced = 0x00200000,
    handlingFlowOut = 0x00400000,
    changedWhileApplying = 0x01000000,
    streaming = 0x04000000,
    batched = 0x08000000,  // Numbers wait for the flow-out, so a burst of changes is one record.
  };
  // No option reaches these.
  static constexpr Vek_BitSet frameworkBits =
      caughtUp | announced | handlingFlowOut | changedWhileApplying | streaming;

  enum class SyncMode : std::uint32_t { continuous = 0, suspended = 1 };
  enum class AttrTransactionType : std::uint8_t { open = 0, abort = 1, commit = 2 };
  struct DeserializationOptions {};

  // Gives a bit a value when the scope ends, however it ends.
  class BitOnExit {
   public:
    BitOnExit(StreamAdapter& adapter, StateBit bit, bool on)
        : adapter_(adapter), bit_(bit), on_(on) {}
    BitOnExit(BitOnExit const&) = delete;
    BitOnExit& operator=(BitOnExit const&) = delete;
    ~BitOnExit() { adapter_.bitIs(bit_, on_); }

   private:
    StreamAdapter& adapter_;
    StateBit bit_;
    bool on_;
  };

  // Raises the range exception for a number that is no sync mode.
  static SyncMode SyncModeInstance(std::uint32_t value);

  bool isStreamAdapter() const override { return true; }
  virtual Entity* vekNotifierEntity() const { return const_cast<Entity*>(rawNotifier()); }

  Vek_BitSet state() const { return state_; }
  bool has(StateBit bit) const { return (state_ & bit) != 0; }
  void bitIs(StateBit bit, bool on) { stateIs(on ? state_ | bit : state_ & ~bit); }
  void optionsIs(Vek_BitSet options) { stateIs((state_ & frameworkBits) | optionBits(options)); }
  bool writesChanges() const { return has(streaming) && !has(suspended) && !has(muted); }

  EntityId entityId() const { return entityId_; }
  // True for an id that was asked for by number, so that several logs can share it.
  bool hasUnifiedEntityId() const;
  Ptr<PtrInterface> owner() const { return owner_.lock(); }
  Ptr<MsgChannel::Constrainer::VekEntry> const& msgChannelEntry() const { return channelEntry_; }
  void msgChannelEntryIs(Ptr<MsgChannel::Constrainer::VekEntry> const& entry) {
    channelEntry_ = entry;
  }

  // All three are empty once the adapter has been taken off its log, or the log has gone.
  Ptr<NboAttrLog::Out> nboAttrLogOut() const { return out_.lock(); }
  Ptr<NboAttrLog::Demuxer> streamDemuxer() const;
  Ptr<NboAttrLog::FlowOut> const& flowOut() const { return flowOut_; }

  SyncMode syncMode() const { return has(suspended) ? SyncMode::suspended : SyncMode::continuous; }
  // Tells the peer too, unless the adapter is ignoring changes.
  virtual void syncModeIs(SyncMode mode);

  // Announces the entity and sends every attribute.
  virtual void vekInstantiateSerialize();
  // Sends every attribute again.
  virtual void doRemountSelf();

  virtual Ptr<NboAttrLog::FlowOut> flowOutIs(Ptr<NboAttrLog::Out> const& out,
                                             ConnectDesc const& connectDesc, bool announce,
                                             AttributeId startAttr) = 0;
  // Writes what the flow-out holds. Returns where to resume, or noAttribute when it is complete.
  virtual AttributeId handleAttrFlowOut(AttributeId startAttr);
  virtual void freeResyncState(Ptr<NboAttrLog::FlowOut> const& flowOut) = 0;
  virtual void doSerializeOrphan() = 0;

  // Without `input`, the payload is at the paired input and is to be applied.
  virtual void handleAttrDeserialization(AttributeId id, DeserializationOptions options,
                                         std::uint32_t length,
                                         Ptr<NboAttrLog::In> const& input) = 0;
  // Runs the change handler of an attribute.
  virtual void doNotification(AttributeId id, void* value) = 0;

 protected:
  // `number` is the entity id, or 0 for a new one. `owner` is whoever asked for the adapter.
  StreamAdapter(Vek_BitSet options, std::uint32_t number, Ptr<NboAttrLog::Out> const& out,
                PtrInterface* owner);
  ~StreamAdapter() override;

  bool continueFlowOut() const;
  // Follows the orphan record.
  void doThis() { bitIs(announced, true); }
  bool readOnlyRemoteOk(AttributeId id) const { return id == NboAttrLog::syncModeId; }
  // There are no descriptors while introspection is off, so `attribute` may be null.
  [[noreturn]] void doThrowReadOnly(VekAttr const* attribute) const;
  void doBaseVekNboAttrLogSaMsg(AttributeId id, DeserializationOptions options,
                                std::uint32_t length, Ptr<NboAttrLog::In> const& input) const;

  // Does nothing for an adapter without a demultiplexer.
  void requestFlowOut(bool announce, AttributeId startAttr);
  bool awaitsAnnouncement() const { return flowOut_ && flowOut_->orphanDirty_; }
  // Makes the flow-out come back to an attribute, and send it from its beginning.
  void restartTransfer(AttributeId id);

 private:
  friend NboAttrLog::Demuxer;

  static Vek_BitSet optionBits(Vek_BitSet bits) { return bits & ~frameworkBits; }

  void stateIs(Vek_BitSet state);
  void openFlowOut(ConnectDesc const& connectDesc, bool announce, AttributeId startAttr);
  void serveFlowOut();
  void closeFlowOut();
  void abortTransfer();
  void leaveLog();

  Vek_BitSet state_;
  EntityId entityId_;
  BackPtr<NboAttrLog::Out> out_;
  BackPtr<NboAttrLog::Demuxer> demuxer_;
  BackPtr<PtrInterface> owner_;
  Ptr<NboAttrLog::FlowOut> flowOut_;
  Ptr<MsgChannel::Constrainer::VekEntry> channelEntry_;
};

class Entity::VekNboAttrLogSa : public StreamAdapter {
 public:
  class HandlingScheduledFlowOutAnchor : BitOnExit {
   public:
    explicit HandlingScheduledFlowOutAnchor(VekNboAttrLogSa& adapter)
        : BitOnExit(adapter, handlingFlowOut, adapter.has(handlingFlowOut)) {
      adapter.bitIs(handlingFlowOut, adapter.flowOut() != nullptr);
    }
  };

  // With an entity the adapter enters its log's demultiplexer, which then owns it.
  void notifierIs(Ptr<PtrInterface const> const& object) override;
  void onZeroReferences() override;

  virtual void handleAttrTransaction(AttributeId id, AttrTransactionType type,
                                     std::uint32_t number);

 protected:
  using StreamAdapter::StreamAdapter;

  // Asked about a change that is not the received value itself. It must be a watcher's answer to
  // that value, so when told yes the adapter may drop it: it is sent once the record is done.
  bool handlingFlowInFor(AttributeId id);
  bool convertedToWritable(bool force);
  // For a change while there is a flow-out. False: the flow-out will come for the attribute.
  bool prepareImmediateTransmission(AttributeId id, bool needsRoom);
  void sendTransactionMarker(AttributeId id, AttrTransactionType type, std::uint32_t number);

 private:
  friend NboAttrLog::Demuxer;

  void handleRecord(NboAttrLog::MsgHeader const& header, std::uint32_t length);
  void applyRecord(AttributeId id, std::uint32_t length);

  AttributeId applying_ = noAttribute;
};

}  // namespace Vek
