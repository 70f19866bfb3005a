// The stream adapter that mirrors a hard-reset count over an attribute log. Outgoing.cpp has what
// it writes, Incoming.cpp what it reads, and Attachment.cpp how the framework gets hold of it.
#pragma once

#include "agent/HardResetCount.h"
#include "platform/vek/NotifieeAdapter.h"
#include "platform/vek/attrlog/Demuxer.h"

namespace Bayward {

class HardResetCount::VekNboAttrLogSa : public Vek::AdaptedReactor<Vek::Entity::VekNboAttrLogSa> {
  using Base = Vek::Entity::VekNboAttrLogSa;

 public:
  class FlowOut;
  class VekNboAttrLogSaAdapter_;

  VekNboAttrLogSa(Vek_BitSet options, Vek::Ptr<HardResetCount> const& entity, std::uint32_t number,
                  Vek::Ptr<Vek::NboAttrLog::Out> const& out, Vek::PtrInterface* owner);

  Vek::Ptr<HardResetCount> notifier() const {
    return dynamic_cast<HardResetCount*>(vekNotifierEntity());
  }

  void onSerialNum() { vekHandleSerialNumSerialize(); }
  void onCount();
  // False while some of the serial number is still to be written.
  bool vekHandleSerialNumSerialize();
  void doSerializeOrphan() override;
  // The size of the record that announces a counter of that name. An output whose records are
  // smaller cannot tell the far end of the counter.
  static std::size_t orphanRecordSize(Vek::Name const& name);
  void doNotification(Vek::AttributeId id, void* value) override;

  Vek::Ptr<FlowOut> flowOut() const;
  Vek::Ptr<Vek::NboAttrLog::FlowOut> flowOutIs(Vek::Ptr<Vek::NboAttrLog::Out> const& out,
                                               Vek::ConnectDesc const& connectDesc, bool announce,
                                               Vek::AttributeId startAttr) override;
  Vek::AttributeId handleAttrFlowOut(Vek::AttributeId startAttr) override;
  void freeResyncState(Vek::Ptr<Vek::NboAttrLog::FlowOut> const& flowOut) override;

  void handleAttrDeserialization(Vek::AttributeId id, DeserializationOptions options,
                                 std::uint32_t length,
                                 Vek::Ptr<Vek::NboAttrLog::In> const& input) override;
  void handleAttrTransaction(Vek::AttributeId id, AttrTransactionType type,
                             std::uint32_t number) override;

 private:
  using Position = Vek::String8::IteratorConst;

  bool overlooksChangeOf(Vek::AttributeId id);
  Vek::Ptr<Vek::NboAttrLog::Out> outputForChangeOf(Vek::VekAttr const* attribute);
  Vek::Ptr<FlowOut> newFlowOutAt(Vek::AttributeId id);
  bool clearedToWriteCount(bool room);
  Position beginSerialNum() const;
  bool writeSerialNumPiece(Vek::NboAttrLog::Out& out, Position& position) const;
  bool sendSerialNumAtOnce(Vek::NboAttrLog::Out& out);
  bool sendSerialNumInFlowOut(Vek::NboAttrLog::Out& out, FlowOut& flow);
  void sendPendingAborts(FlowOut& flow);
  std::optional<Vek::AttributeId> flowOutSerialNum(FlowOut& flow);
  Vek::AttributeId flowOutCount(FlowOut& flow);

  void requireWritableByPeer(Vek::AttributeId id);
  void channelModeIs(Vek::MsgChannel::Constrainer::VekEntry::Mode mode) const;
  void receiveSerialNum(Vek::NboAttrLog::In& in, std::uint32_t length);
  void receiveSyncMode(SyncMode mode);
  Vek::Ptr<Vek::NboAttrLog::FlowIn> flowIn() const;
  Vek::Ptr<Vek::NboAttrLog::FlowIn> newFlowInAt(Vek::AttributeId id) const;
  void releaseFlowIn(Vek::NboAttrLog::FlowIn& flow) const;
};

class HardResetCount::VekNboAttrLogSa::VekNboAttrLogSaAdapter_
    : public Vek::NotifieeAdapter<VekNboAttrLogSa, HardResetCount::Notifiee, Base> {
 public:
  using NotifieeAdapter::NotifieeAdapter;

  static Vek::Ptr<VekNboAttrLogSaAdapter_> VekNboAttrLogSaAdapter_Is(
      Vek::Ptr<HardResetCount> const& entity, Vek::Ptr<VekNboAttrLogSa> const& adapter) {
    return Vek::make<VekNboAttrLogSaAdapter_>(entity, adapter);
  }

  void onSerialNum() override { forward(&VekNboAttrLogSa::onSerialNum); }
  void onCount() override { forward(&VekNboAttrLogSa::onCount); }
};

class HardResetCount::VekNboAttrLogSa::FlowOut : public Vek::NboAttrLog::FlowOut {
 public:
  class VekDirtyBitSet0 {
   public:
    std::uint32_t value() const { return bits_; }
    bool vekIsSerialNumDirty() const { return (bits_ & serialNumBit) != 0; }
    void vekIsSerialNumDirtyIs(bool on) { bitIs(serialNumBit, on); }
    bool vekIsCountDirty() const { return (bits_ & countBit) != 0; }
    void vekIsCountDirtyIs(bool on) { bitIs(countBit, on); }

   private:
    static constexpr std::uint32_t serialNumBit = 0x2;
    static constexpr std::uint32_t countBit = 0x4;

    void bitIs(std::uint32_t bit, bool on) { bits_ = on ? bits_ | bit : bits_ & ~bit; }

    std::uint32_t bits_ = 0;
  };

  FlowOut(Vek::Ptr<Vek::NboAttrLog::Out> const& out, Vek::Ptr<VekNboAttrLogSa> const& adapter,
          Vek::ConnectDesc const& connectDesc, bool announce, Vek::AttributeId startAttr)
      : Vek::NboAttrLog::FlowOut(out, adapter, connectDesc, announce, startAttr) {
    dirty_.vekIsSerialNumDirtyIs(startAttr <= serialNumId);
    dirty_.vekIsCountDirtyIs(startAttr <= countId);
  }

  VekDirtyBitSet0& vekDirtyBitSet0() { return dirty_; }
  bool hasDirtyAttributes() const override {
    return Vek::NboAttrLog::FlowOut::hasDirtyAttributes() || dirty_.value() != 0;
  }

 private:
  VekDirtyBitSet0 dirty_;
};

}  // namespace Bayward
