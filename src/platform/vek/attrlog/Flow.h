// What one entity still has to send, and what it has received only in part.
#pragma once

#include <set>

#include "platform/vek/attrlog/Records.h"

namespace Vek {

class StreamAdapter;

// A log has one peer, so there is nothing to say about the connection.
struct ConnectDesc {};

namespace NboAttrLog {

// A flow-out that starts at an attribute sends that one and all after it.
inline constexpr AttributeId startWithEverything = noAttribute;
inline constexpr AttributeId startWithNothing = 0x7fffffff;

// Each entity class derives its own, with a dirty bit per attribute. It holds marks and not
// values, so however long the output is full, what goes out in the end is the latest.
class FlowOut : public PtrInterface {
 public:
  // Its adapter holds it and does all the writing, so it keeps neither that nor the output.
  FlowOut(Ptr<Out> const&, Ptr<StreamAdapter> const&, ConnectDesc const&, bool announce,
          AttributeId startAttr)
      : resumeAt_(startAttr == startWithNothing ? startWithEverything : startAttr),
        orphanDirty_(announce) {}

  virtual bool hasDirtyAttributes() const {
    return orphanDirty_ || syncModeDirty_ || !pendingAborts_.empty();
  }

  AttributeId attrId() const { return attrId_; }
  void attrIdIs(AttributeId id) { attrId_ = id; }
  // How far the text of that attribute has gone out.
  std::optional<String8::IteratorConst> const& valueIter() const { return valueIter_; }
  void valueIterIs(std::optional<String8::IteratorConst> parked) { valueIter_ = std::move(parked); }
  std::uint32_t outstandingKeys() const { return outstandingKeys_; }
  void outstandingKeysIs(std::uint32_t count) { outstandingKeys_ = count; }
  std::uint32_t vekDataBits() const { return dataBits_; }
  void vekDataBitsIs(std::uint32_t bits) { dataBits_ = bits; }
  bool pauseRequested() const { return (vekDataBits() & pauseBit) != 0; }
  void pauseRequestedIs(bool on) {
    vekDataBitsIs(on ? dataBits_ | pauseBit : dataBits_ & ~pauseBit);
  }

  // Attributes of which the peer holds a beginning that it must drop.
  std::set<AttributeId> const& pendingAborts() const { return pendingAborts_; }
  void pendingAbortDel(AttributeId id) { pendingAborts_.erase(id); }

 private:
  friend StreamAdapter;

  static constexpr std::uint32_t pauseBit = 0x10;

  std::optional<String8::IteratorConst> valueIter_;
  std::set<AttributeId> pendingAborts_;
  AttributeId attrId_ = noAttribute;
  // No attribute before this one is dirty.
  AttributeId resumeAt_;
  std::uint32_t outstandingKeys_ = 0;
  std::uint32_t dataBits_ = 0;
  bool orphanDirty_;
  bool syncModeDirty_ = false;
};

class FlowIn : public PtrInterface {
 public:
  AttributeId aid() const { return aid_; }
  void aidIs(AttributeId id) { aid_ = id; }
  // Null when no text has begun.
  String8::Iterator* iter() { return iter_ ? &*iter_ : nullptr; }
  void iterIs(std::optional<String8::Iterator> partial) { iter_ = std::move(partial); }
  bool handlingTransaction() const { return handlingTransaction_; }
  void handlingTransactionIs(bool on) { handlingTransaction_ = on; }

 private:
  std::optional<String8::Iterator> iter_;
  AttributeId aid_ = noAttribute;
  bool handlingTransaction_ = false;
};

}  // namespace NboAttrLog
}  // namespace Vek
