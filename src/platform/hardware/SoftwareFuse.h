// A software fuse: how the rest of the switch asks for a card to be powered off or cycled.
// Everything in it is keyed by the card's name.
#pragma once

#include <map>

#include "platform/vek/Entity.h"
#include "platform/vek/Time.h"

namespace Power {

// Whether the card's users have let go of it.
enum class PowerOffReady : std::uint32_t { notNeeded = 0, notYet = 1, ready = 2 };

class SoftwareFuse : public Vek::Typed<SoftwareFuse> {
 public:
  static constexpr Vek::AttributeId powerOffRequestedId = 258;
  static constexpr Vek::AttributeId powerOffReadyId = 259;
  static constexpr Vek::AttributeId powerCycleRequestedId = 260;

  // The hooks without a key stand for changes that were coalesced.
  class NotifieeConst : public Vek::NotifieeOf<SoftwareFuse> {
   public:
    virtual void onPowerOffRequested(Vek::String8 const&) {}
    virtual void onPowerOffRequested() {}
    virtual void onPowerOffReady(Vek::String8 const&) {}
    virtual void onPowerOffReady() {}
    virtual void onPowerCycleRequested(Vek::String8 const&) {}
    virtual void onPowerCycleRequested() {}
  };

  using Typed::Typed;

  // An absent entry reads as the empty reason, as `notNeeded`, and as the time 0.
  Vek::String8 powerOffRequested(Vek::String8 const& card) const;
  void powerOffRequestedIs(Vek::String8 const& card, Vek::String8 const& reason);
  void powerOffRequestedDel(Vek::String8 const& card);

  PowerOffReady powerOffReady(Vek::String8 const& card) const;
  void powerOffReadyIs(Vek::String8 const& card, PowerOffReady ready);
  void powerOffReadyDel(Vek::String8 const& card);

  Vek::Seconds powerCycleRequested(Vek::String8 const& card) const;
  void powerCycleRequestedIs(Vek::String8 const& card, Vek::Seconds time);

 private:
  std::map<Vek::String8, Vek::String8> powerOffRequested_;
  std::map<Vek::String8, PowerOffReady> powerOffReady_;
  std::map<Vek::String8, Vek::Seconds> powerCycleRequested_;
};

}  // namespace Power
