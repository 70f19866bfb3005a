// The power sequence. Each rail must be up before the next is switched on, and each device powered
// and clocked before it leaves reset. A state asks the hardware for one thing, arms its deadline
// and waits; the answers that move it on are in HealthReactions.cpp.
#include <algorithm>

#include "agent/ConfigReactor.h"
#include "agent/LogCatalogue.h"
#include "agent/Trace.h"
#include "driver/PcieCardDriver.h"
#include "platform/hardware/Supervisor.h"

namespace Bayward {
namespace {

using Hardware::Gpio::high, Hardware::Gpio::low;

constexpr Vek::Seconds minPowerOnDelay = 2.0;
constexpr Vek::Seconds powerOnSpacing = 1.0;
constexpr Vek::Seconds pcieSettleTime = 1.0;
constexpr Vek::Seconds pllLockTime = 0.1;
constexpr Vek::Seconds powerOffGracePeriod = 5.0;

// Bringing the link up takes both ends, so it gets the time of two steps.
constexpr int linkUpTimeouts = 2;

// The card's switch has an upstream port for each supervisor. Low selects the first one's.
std::uint32_t upstreamPortLevel() { return Fru::slotId() - 1; }

}  // namespace

void PcieCardDriver::doSetState(DriverState newState) {
  CARD_TRACE(3, "doSetState " << state_ << " -> " << newState);
  if (newState == state_) return;
  previousStateIs(state_);
  stateIs(newState);
}

void PcieCardDriver::stateIs(DriverState newState) {
  if (newState == state_) return;
  state_ = newState;
  handleState();
}

void PcieCardDriver::handleState() {
  CARD_TRACE(4, "handleState " << state_);
  switch (state_) {
    case unknown: return doSetState(waitForStandbyDomainConfig);
    case waitForStandbyDomainConfig: return handleStandbyDomainConfigReady();
    case readyToPowerOn: return enterReadyToPowerOn();
    case bringUp: return enterBringUp();
    case waitForNoPreMainPowerDomainConfig:
    case waitForPreMainPowerDomainConfig:
      return awaitAnswer(&PcieCardDriver::handlePreMainPowerDomainConfigReady);
    case waitForPowerControllerInBringup:
    case waitForPowerControllerInPoweredOffByUser:
    case waitAfterEcbOff: return awaitAnswer(&PcieCardDriver::handlePower);
    case waitToPowerOn: return enterWaitToPowerOn();
    case ecbOn: return enterEcbOn();
    case waitForPointOfLoadsToPowerOn: return awaitAnswer(&PcieCardDriver::handlePointOfLoadStatus);
    case turnOnPowerController: return enterTurnOnPowerController();
    case enableSmbus: return enterEnableSmbus();
    case waitForPcieAndOrdo: return enterWaitForPcieAndOrdo();
    case takePciePllOutOfReset: return enterTakePciePllOutOfReset();
    case waitForPciePllToLock: return armDeadline(pllLockTime);
    case takePcieOutOfReset: return enterTakePcieOutOfReset();
    case setPcieSwitchConfigAsReadyToBeConfigured:
      return enterSetPcieSwitchConfigAsReadyToBeConfigured();
    case takeOrdoOutOfReset: return enterTakeOrdoOutOfReset();
    case runFpgaUpgrade: return enterRunFpgaUpgrade();
    case runFpgaReconfig: return enterRunFpgaReconfig();
    case poweredOn: return enterPoweredOn();
    case poweredOffByUser: return enterPoweredOffByUser();
    case poweredOffReadyToBeTurnedOn: return enterPoweredOffReadyToBeTurnedOn();
    case aboutToBePoweredOff: return enterAboutToBePoweredOff();
    case powerFailed: return enterPowerFailed();
    case hardReset: return enterHardReset();
    case tooHotToBePoweredOn: return enterTooHotToBePoweredOn();
    case waitToLogPowerOutage: return enterWaitToLogPowerOutage();
    case runMbConfig:
    case resetPcieAndPellams: return;
  }
}

void PcieCardDriver::handleTimeout() {
  CARD_TRACE(2, "handleTimeout in state " << state_);
  switch (state_) {
    case bringUp:
    case waitForNoPreMainPowerDomainConfig:
    case waitForPowerControllerInBringup:
    case waitForPowerControllerInPoweredOffByUser:
    case waitAfterEcbOff:
    case ecbOn:
    case waitForPointOfLoadsToPowerOn:
    case turnOnPowerController:
    case enableSmbus:
    case waitForPreMainPowerDomainConfig:
    case takePciePllOutOfReset:
    case takePcieOutOfReset:
    case setPcieSwitchConfigAsReadyToBeConfigured:
    case takeOrdoOutOfReset: return doSetState(powerFailed);

    case waitToPowerOn: return doSetState(ecbOn);
    case waitForPcieAndOrdo:
      return doSetState(clkResetPinConfig_ ? takePciePllOutOfReset : waitForPciePllToLock);
    case waitForPciePllToLock: return doSetState(takePcieOutOfReset);
    case runFpgaUpgrade: upgradableFpgaSmDelAll(); return doSetState(powerFailed);
    case runFpgaReconfig: fpgaReconfigSmDelAll(); return doSetState(powerFailed);
    case aboutToBePoweredOff: return doSetState(poweredOffByUser);
    case powerFailed:
      if (powerEnabled()) doSetState(bringUp);
      return;
    case hardReset: return doSetState(bringUp);
    case tooHotToBePoweredOn: return doPowerOffPrimaryEcb();
    case waitToLogPowerOutage: return logPowerOutage();

    // These arm nothing, so the deadline is one that an earlier state left behind.
    case unknown:
    case waitForStandbyDomainConfig:
    case readyToPowerOn:
    case runMbConfig:
    case poweredOn:
    case poweredOffByUser:
    case poweredOffReadyToBeTurnedOn:
    case resetPcieAndPellams: return;
  }
}

void PcieCardDriver::deadlineIs(Vek::Seconds time) {
  if (clock_) clock_->timeMinIs(time);
}

void PcieCardDriver::disarmAndSetState(DriverState newState) {
  deadlineIs(Vek::never);
  doSetState(newState);
}

// An answer that is there already causes no notification, so the reaction is asked once now.
void PcieCardDriver::awaitAnswer(void (PcieCardDriver::*reaction)()) {
  armDeadline(softwareTimeout_);
  (this->*reaction)();
}

void PcieCardDriver::refuseState(char const* reason, DriverState instead) {
  ENTRY_TRACE(1, "cannot enter " << state_ << ": " << reason);
  doSetState(instead);
}

// The published state outlives the agent. A card that is running is taken over as it is.
void PcieCardDriver::enterReadyToPowerOn() {
  if (!allEcbPinsPresent()) return doSetState(poweredOn);
  if (!powerEnabled()) return doSetState(poweredOffByUser);
  switch (status_->state()) {
    case CardState::poweredOn: return doSetState(poweredOn);
    case CardState::poweredOff: return handlePowerOffRequested();
    case CardState::unknown:
    case CardState::powerOnFailed:
    case CardState::poweringOn:
    case CardState::upgradingFpga: return doSetState(bringUp);
  }
}

// Whatever state the card is in, the way up begins with everything off.
void PcieCardDriver::enterBringUp() {
  if (supeDownstreamBrConfig_) supeDownstreamBrConfig_->disableDownstreamPortIs(true);
  if (!powerEnabled()) return refuseState("power is not enabled", poweredOffByUser);
  doPowerOffControllers();

  if (pcieSwitchConfig_ && port1UpstreamPinConfig_) {
    ENTRY_TRACE(4, "Slot Id " << Fru::slotId());
    if (upstreamPortLevel() > high) return refuseState("no such supervisor slot", powerFailed);
    drive(port1UpstreamPinConfig_, upstreamPortLevel());
  }
  doSetHardwareCardStatus(CardState::poweredOff);
  doSetState(waitForNoPreMainPowerDomainConfig);
}

// Cards share the chassis supply, so each takes the next free slot rather than switching on at
// once.
void PcieCardDriver::enterWaitToPowerOn() {
  auto* const chassis = configReactor();
  if (!chassis) {
    ENTRY_TRACE(1, "no power-on slot without a configuration reactor");
    return deadlineIs(Vek::never);
  }
  auto const now = Vek::now();
  auto const slot = std::max(now + minPowerOnDelay, chassis->nextEarliestPoweronTime());
  chassis->nextEarliestPoweronTimeIs(slot + powerOnSpacing);
  ENTRY_TRACE(5, "delaying power on by " << slot - now << "s");
  deadlineIs(slot);
}

void PcieCardDriver::enterEcbOn() {
  if (!allEcbPins(false)) return refuseState("the ECBs are not off", powerFailed);
  allEcbPinsIs(true);
  armDeadline(softwareTimeout_);
  doSetHardwareCardStatus(CardState::poweringOn);
  if (!allEcbPinsPresent()) handlePower();  // No pin is going to answer.
}

void PcieCardDriver::enterTurnOnPowerController() {
  armDeadline(softwareTimeout_);
  if (powerControllerConfig_.empty()) return handlePower();
  requestControllers(Hardware::PowerController::RequestedState::on);
}

void PcieCardDriver::enterEnableSmbus() {
  if (!smbusEnablePinConfig_) return doSetState(waitForPreMainPowerDomainConfig);
  drive(smbusEnablePinConfig_, high);
  awaitAnswer(&PcieCardDriver::handleSmbusEnable);
}

void PcieCardDriver::enterWaitForPcieAndOrdo() {
  if (!config() || !config()->pcieReady()) return refuseState("PCIe is not ready", powerFailed);
  if (!pcieSwitchConfig_) return doSetState(poweredOn);
  armDeadline(pcieSettleTime);
  if (fpgaProgramPinConfig_) {
    ENTRY_TRACE(4, "Programming the fpgas");
    for (auto const level : {low, high, low}) drive(fpgaProgramPinConfig_, level);
  }
}

void PcieCardDriver::enterTakePciePllOutOfReset() {
  if (!clkResetPinConfig_) return refuseState("there is no clkReset pin", powerFailed);
  drive(clkResetPinConfig_, low);
  awaitAnswer(&PcieCardDriver::handleClkReset);
}

void PcieCardDriver::enterTakePcieOutOfReset() {
  if (port1UpstreamPinStatus_ && port1UpstreamPinStatus_->value() != upstreamPortLevel()) {
    ENTRY_TRACE(1, "P1Upstream pin value is wrong (" << port1UpstreamPinStatus_->value() << ")");
  }
  drive(pcieResetPinConfig_, low);
  awaitAnswer(&PcieCardDriver::handlePcieReset);
}

void PcieCardDriver::enterSetPcieSwitchConfigAsReadyToBeConfigured() {
  if (pcieSwitchConfig_) pcieSwitchConfig_->inResetIs(false);
  armDeadline(linkUpTimeouts * softwareTimeout_);
  handlePcieSwitchStatus();
}

void PcieCardDriver::enterTakeOrdoOutOfReset() {
  drive(fpgaResetPinConfig_, low);
  awaitAnswer(&PcieCardDriver::handleOrdoReset);
}

void PcieCardDriver::enterPoweredOn() {
  if (!powerEnabled()) return refuseState("power is not enabled", poweredOffByUser);
  doSetHardwareCardStatus(CardState::poweredOn);
  fpgasRunningIs(true);
  powerFailedRetryCountIs(0);
  if (auto* const chassis = configReactor()) chassis->hardResetCountIs(name())->countIs(0);
  logCard(logCatalogue.HARDWARE_CARD_POWERED_ON);
  cardPoweredOnceIs(true);
}

// The supervisor stops talking to the card first, and its users get a moment to let go.
void PcieCardDriver::enterAboutToBePoweredOff() {
  if (!cardPoweredOnce_) return doSetState(poweredOffByUser);
  if (supeDownstreamBrConfig_) {
    supeDownstreamBrConfig_->disableDownstreamPortIs(true);
  } else {
    disableDownstreamSupePort();
  }
  armDeadline(powerOffGracePeriod);
}

void PcieCardDriver::enterPoweredOffByUser() {
  doPowerOffControllers();
  doSetState(waitForPowerControllerInPoweredOffByUser);
}

// The fuse has no say over a card without ECB pins, so nothing would ever wake that one up.
void PcieCardDriver::enterPoweredOffReadyToBeTurnedOn() {
  if (!allEcbPinsPresent()) return doSetState(bringUp);
  handlePowerOffRequested();
}

}  // namespace Bayward
