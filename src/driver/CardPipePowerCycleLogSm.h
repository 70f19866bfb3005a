// Logs a power cycle that was asked for through the pipe, half a minute after the last such
// request: a burst gives one message, and a card that is pulled in the meantime none.
#pragma once

#include "platform/vek/Reactor.h"

namespace Bayward {

class PcieCardDriver;

class CardPipePowerCycleLogSm : public Vek::ReactorOwner {
 public:
  using ClockPtr = Vek::Ptr<Vek::Clock const>;

  // Defined in introspection/Types.h.
  class _Type;
  class GenericIf_;
  static Vek::VekType* _fwkType();
  Vek::VekType* fwkType() const override { return _fwkType(); }

  // The clock is required.
  CardPipePowerCycleLogSm(ClockPtr const& clock, PcieCardDriver* pcieCardDriver);
  static constexpr Vek::Factory<CardPipePowerCycleLogSm> CardPipePowerCycleLogSmIs{};

  void handleInitialized();
  void setPowerCycleReason(Vek::String8 const& reason);
  void handleTimeout();

  bool vekInService() const override;
  void vekRetire() override;

  PcieCardDriver* pcieCardDriver() const { return pcieCardDriver_.get(); }
  Vek::String8 reasonString() const { return reasonString_; }
  void reasonStringIs(Vek::String8 const& reason) { reasonString_ = reason; }
  bool initialized() const { return initialized_; }
  void initializedIs(bool on) { initialized_ = on; }

  using VekClock = Vek::ClockReactor<&CardPipePowerCycleLogSm::handleTimeout>;
  ClockPtr clock() const { return clock_.entity(); }
  void clockIs(ClockPtr const& clock) { clock_.attach(*this, clock); }
  ClockPtr clockDel() { return clock_.detach(); }
  auto newClock(ClockPtr const& clock) { return clock_.create(*this, clock); }

 private:
  void forEachReactor(ReactorVisitor const& visit) const override;
  void deadlineIs(Vek::Seconds time);

  Vek::ReactorSlot<VekClock> clock_;
  Vek::BackPtr<PcieCardDriver> pcieCardDriver_;
  Vek::String8 reasonString_;
  bool initialized_ = false;
};

}  // namespace Bayward
