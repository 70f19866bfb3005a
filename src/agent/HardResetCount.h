// How many hard resets in a row the card in a slot has had. A hard reset makes the card vanish and
// come back, so the count has to outlive the card's driver; the serial number tells whose it is.
#pragma once

#include "platform/vek/Entity.h"

namespace Bayward {

class HardResetCount : public Vek::Entity {
 public:
  static constexpr Vek::AttributeId serialNumId = 258;
  static constexpr Vek::AttributeId countId = 259;

  class NotifieeConst : public Vek::NotifieeOf<HardResetCount> {
   public:
    virtual void onSerialNum() { onChange(serialNumId); }
    virtual void onCount() { onChange(countId); }
  };
  using Notifiee = Vek::WritingNotifiee<HardResetCount>;

  // Defined in introspection/Types.h.
  class _Type;
  class GenericIf_;
  static Vek::VekType* _fwkType();
  Vek::VekType* fwkType() const override { return _fwkType(); }

  explicit HardResetCount(Vek::Name name) : Entity(std::move(name)) {}

  Vek::Name fwkKey() const { return name(); }

  // For the framework's attribute log. The agent itself attaches none.
  class VekNboAttrLogSa;
  using StreamAdapterPtr = Vek::Ptr<Entity::VekNboAttrLogSa>;
  bool vekHasAttrLogInterface() const override { return true; }
  StreamAdapterPtr vekNboAttrLogSa(Vek::Ptr<Vek::NboAttrLog::Out const> const& out) const override;
  StreamAdapterPtr vekNboAttrLogSa(Vek::Ptr<Vek::NboAttrLog::Out const> const& out) override;
  StreamAdapterPtr vekNboAttrLogSaForMsgChannel(StreamAdapterPtr const& adapter) const override;
  StreamAdapterPtr vekNboAttrLogSaIs(NotifieeConst::Vek_BitSet options, std::uint32_t number,
                                     Vek::Ptr<Vek::NboAttrLog::Out> const& out,
                                     PtrInterface* owner) override;
  StreamAdapterPtr vekNboAttrLogSaDel(Vek::Ptr<Vek::NboAttrLog::Out> const& out) override;

  Vek::String8 serialNum() const { return serialNum_; }
  void serialNumIs(Vek::String8 const& serial);

  std::uint32_t count() const { return count_; }
  void countIs(std::uint32_t count);
  // Returns the new count. Unlike countIs, it leaves the version as it is.
  std::uint32_t countInc(std::uint32_t delta);

 private:
  void zeroReferencesIs(bool) override;

  Vek::String8 serialNum_;
  std::uint32_t count_ = 0;
};

}  // namespace Bayward
