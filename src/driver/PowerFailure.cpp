// What becomes of a card that fails to power on, overheats or loses power. A failed power-on is
// retried after one minute and after two; the third failure ends in a hard reset, or for good.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "agent/ConfigReactor.h"
#include "agent/LogCatalogue.h"
#include "agent/Trace.h"
#include "driver/PcieCardDriver.h"

namespace Bayward {
namespace {

constexpr std::uint32_t secondsPerMinute = 60;
constexpr Vek::Seconds firstRetryDelay = 60.0;
constexpr double backoffFactor = 2.0;
constexpr std::uint32_t longestRetryDelay = 120;

// A card that is being pulled out loses power first. By now it would have been gone.
constexpr Vek::Seconds outageLogDelay = 30.0;

// Saturates, since the count can be written from outside.
std::uint32_t retryDelay(std::uint32_t failures) {
  constexpr Vek::Seconds longest = std::numeric_limits<std::uint32_t>::max();
  return static_cast<std::uint32_t>(
      std::min(firstRetryDelay * std::pow(backoffFactor, failures), longest));
}

}  // namespace

void PcieCardDriver::enterPowerFailed() {
  auto const delay = retryDelay(powerFailedRetryCount_);

  // A link that misses its first training is common enough not to alarm the operator.
  if (previousState_ == setPcieSwitchConfigAsReadyToBeConfigured && powerFailedRetryCount_ == 0 &&
      powerFailedDueToPcieCount_ == 0) {
    powerFailedDueToPcieCountInc(1);
    handlePowerFailed();
    ENTRY_TRACE(4, "Pcie linkup failed; retrying power on.");
    return armDeadline(delay);
  }

  doSetHardwareCardStatus(CardState::powerOnFailed);
  if (delay > longestRetryDelay) return giveUp();

  logCard(logCatalogue.HARDWARE_CARD_FAIL_TO_POWER_ON, previousState_, delay / secondsPerMinute);
  handlePowerFailed();
  armDeadline(delay);
  powerFailedRetryCountInc(1);
}

void PcieCardDriver::handlePowerFailed() {
  if (state_ != powerFailed) {
    CARD_TRACE(1, "handlePowerFailed ignored in state " << state_);
    return;
  }
  if (pcieSwitchConfig_) pcieSwitchConfig_->inResetIs(true);
  if (previousState_ == setPcieSwitchConfigAsReadyToBeConfigured) resetStuckDownstreamSupePort();
}

void PcieCardDriver::giveUp() {
  bool const mayHardReset = config() && config()->powerCycleStandbyDomainOnFailure;
  if (!mayHardReset) {
    // Wide enough that a count written from outside at its limit does not read as no attempt.
    auto const attempts = std::uint64_t{powerFailedRetryCount_} + 1;
    logCard(logCatalogue.HARDWARE_CARD_FAIL_TO_POWER_ON_FINAL, previousState_, attempts);
  }
  deadlineIs(Vek::never);
  powerFailedRetryCountIs(0);
  powerFailedDueToPcieCountIs(0);
  if (mayHardReset) tryHardReset();
}

void PcieCardDriver::tryHardReset() {
  auto* const chassis = configReactor();
  if (!chassis) return;
  auto const resets = chassis->hardResetCountIs(name());
  if (resets->count() >= ConfigReactor::maxHardResets()) return;

  // A count that had to be made anew is nobody's yet, and the card's return would clear it.
  if (resets->serialNum().empty()) resets->serialNumIs(config()->serialNumber);
  resets->countInc(1);
  Vek::log(logCatalogue.HARDWARE_CARD_RESET, name(), previousState_);
  doSetState(hardReset);
}

// The pin cycles the card's standby power and with it itself, so it is never driven back.
void PcieCardDriver::enterHardReset() {
  armDeadline(softwareTimeout_);
  drive(powerCyclePinConfig_, Hardware::Gpio::high);
}

// Main power follows at the deadline, unless the alert has cleared by then.
void PcieCardDriver::enterTooHotToBePoweredOn() {
  doPowerOffControllers();
  armDeadline(softwareTimeout_);
}

void PcieCardDriver::enterWaitToLogPowerOutage() { armDeadline(outageLogDelay); }

void PcieCardDriver::logPowerOutage() {
  logCard(logCatalogue.HARDWARE_CARD_LOST_POWER);
  // Lets an engineer examine the card as it failed.
  if (std::getenv("Bayward_doNotResuscitate")) return;
  doSetState(poweredOffByUser);
}

}  // namespace Bayward
