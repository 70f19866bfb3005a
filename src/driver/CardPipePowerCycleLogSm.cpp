/*
 * Delays the log message for a power cycle by means of one clock deadline. Each call of
 * setPowerCycleReason stores the reason and moves the deadline on, and handleTimeout logs the
 * stored reason and disarms the clock.
 */
#include "driver/CardPipePowerCycleLogSm.h"

#include "agent/LogCatalogue.h"
#include "agent/Required.h"
#include "agent/Trace.h"
#include "driver/PcieCardDriver.h"

namespace Bayward {
namespace {

constexpr Vek::Seconds logDelay = 30.0;

}  // namespace

CardPipePowerCycleLogSm::CardPipePowerCycleLogSm(ClockPtr const& clock,
                                                 PcieCardDriver* pcieCardDriver)
    : pcieCardDriver_(pcieCardDriver) {
  // The check comes before the clock reactor is made, so a null clock is refused by an exception.
  newClock(required(clock, "clock", "CardPipePowerCycleLogSm"));
  handleInitialized();
}

void CardPipePowerCycleLogSm::handleInitialized() {
  deadlineIs(Vek::never);
  initializedIs(true);
}

void CardPipePowerCycleLogSm::setPowerCycleReason(Vek::String8 const& reason) {
  auto const* const driver = pcieCardDriver();
  VEK_TRACE(5, "setPowerCycleReason " << (driver ? driver->name() : Vek::Name())
                                      << " setPowerCycleReason=" << reason);
  reasonStringIs(reason);
  // Replaces the earlier deadline. Requests at 0 and 20 seconds give one message at 50 seconds,
  // with the second reason.
  deadlineIs(Vek::now() + logDelay);
}

void CardPipePowerCycleLogSm::handleTimeout() {
  if (auto const* const driver = pcieCardDriver()) {
    Vek::log(logCatalogue.HARDWARE_CARD_POWER_CYCLE, driver->name(), reasonString_);
  } else {
    VEK_TRACE(1, "CardPipePowerCycleLogSm has no card to log for");
  }
  // Disarmed also when there was no driver to log for, until the next request.
  deadlineIs(Vek::never);
}

void CardPipePowerCycleLogSm::deadlineIs(Vek::Seconds time) {
  if (clock_) clock_->timeMinIs(time);
}

void CardPipePowerCycleLogSm::forEachReactor(ReactorVisitor const& visit) const {
  Vek::forEachReactorOf(visit, clock_);
}

bool CardPipePowerCycleLogSm::vekInService() const {
  return Vek::inServiceUnder(*this, pcieCardDriver_);
}

void CardPipePowerCycleLogSm::vekRetire() {
  pcieCardDriver_ = nullptr;
  ReactorOwner::vekRetire();
}

}  // namespace Bayward
