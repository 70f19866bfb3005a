// What the driver makes of the card's pins and status entities: the answers that move the power
// sequence on, and the alarms of a card that has lost power, overheats or has lost its link.
// A condition that needs a pin which the card lacks is not met, and the deadline ends the wait.
#include "agent/LogCatalogue.h"
#include "agent/Trace.h"
#include "driver/PcieCardDriver.h"

namespace Bayward {
namespace {

using Hardware::Gpio::high, Hardware::Gpio::low;
using Hardware::PowerController::ControllerState;

template <class Reactors>
PcieCardDriver::ControllerStatusPtr firstNotOn(Reactors const& controllers) {
  for (auto const& controller : controllers) {
    if (controller->notifier()->controllerState() != ControllerState::on)
      return controller->notifier();
  }
  return nullptr;
}

}  // namespace

void PcieCardDriver::handleStandbyDomainConfigReady() {
  CARD_TRACE(5, "handleStandbyDomainConfigReady");
  if (state_ != waitForStandbyDomainConfig || !config() || !config()->ready()) return;
  if (powerGoodPinConfig_ && powerGoodPinStatus_) doSetState(readyToPowerOn);
}

// The domain is first seen down, and then awaited by its next generation: a `pcieReady` of any
// other generation is left over from an earlier power-up.
void PcieCardDriver::handlePreMainPowerDomainConfigReady() {
  CARD_TRACE(5, "handlePreMainPowerDomainConfigReady");
  auto const card = config();
  if (!card) return;

  if (state_ == waitForNoPreMainPowerDomainConfig && !card->pcieReady()) {
    expectedPcieReadyGenIdIs(card->pcieReadyGenerationId + 1);
    disarmAndSetState(waitForPowerControllerInBringup);
  } else if (state_ == waitForPreMainPowerDomainConfig && card->pcieReady() &&
             card->pcieReadyGenerationId == expectedPcieReadyGenId_) {
    if (!pcieSwitchConfig_ || pcieSignalsPresent()) disarmAndSetState(waitForPcieAndOrdo);
  }
}

bool PcieCardDriver::pcieSignalsPresent() const {
  return pcieResetPinConfig_ && pcieResetPinStatus_ && pcieSwitchStatus_ &&
         (!clkResetPinConfig_ || clkResetPinStatus_) &&
         (!fpgaResetPinConfig_ || fpgaResetPinStatus_) &&
         (!pcieFatalErrPinConfig_ || pcieFatalErrPinStatus_);
}

void PcieCardDriver::handlePower() {
  CARD_TRACE(5, "handlePower: in state " << state_);
  // An alert that was asserted while the ECBs were off has been waiting for this.
  if (allEcbPinsPresent() && allEcbPins(true)) handleTempAlert();
  if (powerGoodPinStatus_) CARD_TRACE(5, "powerGood " << powerGoodPinStatus()->value());
  if (dpmAlertPinStatus_) CARD_TRACE(5, "dpmAlert " << dpmAlertPinStatus()->value());

  switch (state_) {
    case waitForPowerControllerInBringup:
    case waitForPowerControllerInPoweredOffByUser:
      if (!controllersPoweredOff()) return;
      allEcbPinsIs(false);
      doSetHardwareCardStatus(CardState::poweredOff);
      if (state_ == waitForPowerControllerInBringup) return doSetState(waitAfterEcbOff);
      return disarmAndSetState(poweredOffReadyToBeTurnedOn);
    case waitAfterEcbOff:
      if (allEcbPins(false)) doSetState(waitToPowerOn);
      return;
    case ecbOn:
      if (allEcbPins(true)) doSetState(waitForPointOfLoadsToPowerOn);
      return;
    case turnOnPowerController:
      if (!mainPowerUp()) return;
      if (auto const controller = firstNotOn(powerControllerStatus_)) {
        CARD_TRACE(5, "Waiting for " << controller->name() << " to power on");
        return;
      }
      if (dpmAlertCounts()) CARD_TRACE(5, "DpmAlert is asserted. Ignoring ...");
      return doSetState(enableSmbus);
    default:
      if (stateWithin(waitForPointOfLoadsToPowerOn, poweredOn)) watchPowerGood();
  }
}

// A part of handlePower, which speaks in its name.
void PcieCardDriver::watchPowerGood() {
  if (reads(powerGoodPinStatus(), low)) {
    CARD_TRACE_IN("handlePower", 1, "Power went bad when it shouldn't have");
    doSetState(waitToLogPowerOutage);
  } else if (powerGoodPinStatus_ && state_ >= enableSmbus && dpmAlertCounts()) {
    CARD_TRACE_IN("handlePower", 5, "DpmAlert is set, power has gone bad");
  }
}

bool PcieCardDriver::mainPowerUp() const {
  return allEcbPins(true) && reads(powerGoodPinStatus(), high);
}

bool PcieCardDriver::dpmAlertCounts() const {
  return reads(dpmAlertPinStatus(), high) && !inSimulation();
}

void PcieCardDriver::handlePointOfLoadStatus() {
  CARD_TRACE(3, "handlePointOfLoadStatus: in state " << state_);
  if (state_ != waitForPointOfLoadsToPowerOn) return;
  CARD_TRACE(5, "checking pols");
  if (auto const pointOfLoad = firstNotOn(pointOfLoadStatus_)) {
    CARD_TRACE(3, pointOfLoad->name() << " is not turned on");
    return;
  }
  disarmAndSetState(turnOnPowerController);
}

void PcieCardDriver::handleSmbusEnable() {
  auto const pin = smbusEnablePinStatus();
  if (!pin) return;
  CARD_TRACE(5, "handleSmbusEnable " << pin->value());
  if (state_ == enableSmbus && pin->value() == high)
    disarmAndSetState(waitForPreMainPowerDomainConfig);
}

void PcieCardDriver::handleClkReset() {
  auto const pin = clkResetPinStatus();
  if (state_ != takePciePllOutOfReset || !pin) return;
  CARD_TRACE(5, "clkReset " << pin->value());
  if (pin->value() == low) doSetState(waitForPciePllToLock);
}

// The Ordo is the card's controller device. One that can be hot-plugged leaves reset once the
// switch is in service; any other must already be there when the switch scans its ports.
bool PcieCardDriver::ordoPciHotpluggable() const {
  return config() && config()->ordoPciHotpluggable;
}

void PcieCardDriver::handlePcieReset() {
  auto const pin = pcieResetPinStatus();
  if (state_ != takePcieOutOfReset || !pin) return;
  CARD_TRACE(5, "pcieReset " << pin->value());
  if (pin->value() != low) return;
  disarmAndSetState(ordoPciHotpluggable() ? setPcieSwitchConfigAsReadyToBeConfigured
                                          : takeOrdoOutOfReset);
}

void PcieCardDriver::handleOrdoReset() {
  if (state_ != takeOrdoOutOfReset) return;
  if (auto const pin = fpgaResetPinStatus()) {
    CARD_TRACE(5, "fpgaReset " << pin->value());
    if (pin->value() != low) return;
  }
  disarmAndSetState(ordoPciHotpluggable() ? runFpgaUpgrade
                                          : setPcieSwitchConfigAsReadyToBeConfigured);
}

// The supervisor may only see the card's switch once that is in non-transparent (NT) mode.
void PcieCardDriver::handlePcieSwitchStatus() {
  auto const cardSwitch = pcieSwitchStatus();
  if (state_ != setPcieSwitchConfigAsReadyToBeConfigured || !cardSwitch) return;
  CARD_TRACE(5, "handlePcieSwitchStatus inService=" << cardSwitch->inService()
                                                    << "  ntModeConfigured="
                                                    << cardSwitch->ntModeConfigured());

  if (cardSwitch->inService()) {
    doSetState(ordoPciHotpluggable() ? takeOrdoOutOfReset : runFpgaUpgrade);
  } else if (cardSwitch->ntModeConfigured() && supeDownstreamBrConfig_) {
    CARD_TRACE(5, "enabling supeDownstreamBr " << supeDownstreamBrConfig_->name());
    supeDownstreamBrConfig_->disableDownstreamPortIs(false);
  }
}

void PcieCardDriver::handleTempAlert() {
  auto const pin = tempAlertPinStatus();
  if (!pin) return;
  CARD_TRACE(5, "handleTempAlert " << pin->value());

  if (pin->value() == low) {
    tempAlertInitializedIs(true);
    if (state_ == tooHotToBePoweredOn) doSetState(poweredOffByUser);
    return;
  }
  // The sensor means nothing while it is without power.
  bool const switchable = allEcbPinsPresent();
  if (pin->value() != high || (switchable && !allEcbPins(true))) return;

  if (tempAlertInitialized_) Vek::log(logCatalogue.HARDWARE_CARD_TEMP_ALERT_ERROR, name());
  tempAlertInitializedIs(true);
  if (!switchable) return;
  doSetState(tooHotToBePoweredOn);
  doSetHardwareCardStatus(CardState::poweredOff);
}

// The pin only counts on a card that has worked before, has power and is out of reset.
void PcieCardDriver::handlePcieFatalErr() {
  auto const pin = pcieFatalErrPinStatus();
  if (!pin) return;
  CARD_TRACE(1, "handlePcieFatalErr " << pin->value());
  if (pin->value() != high || !mainPowerUp() || !reads(pcieResetPinStatus(), low) ||
      !cardPoweredOnce_)
    return;

  if (state_ == takePcieOutOfReset) {
    CARD_TRACE(1, "PCIE_FATAL_ERROR seen in state taking PCIe out of reset");
    return;
  }
  logCard(logCatalogue.HARDWARE_CARD_LOST_COMMUNICATION);
  doSetState(poweredOffByUser);
}

// For both kinds of rail, a failure after its own step of the sequence is lost power, and one up to
// that step is a failed power-on.
void PowerControllerReactor::handlePowerControllerStatus(PcieCardDriver& driver) {
  using enum PcieCardDriver::DriverState;
  auto const state = notifier()->controllerState();
  CARD_TRACE(5, "handlePowerControllerStatus: " << name() << " state is " << state);

  if (state == ControllerState::off || state == ControllerState::on) return driver.handlePower();
  if (state != ControllerState::failed || driver.state() < waitForPowerControllerInBringup) return;
  driver.doSetState(driver.state() > turnOnPowerController ? waitToLogPowerOutage : powerFailed);
}

void PointOfLoadReactor::handlePointOfLoadStatus(PcieCardDriver& driver) {
  using enum PcieCardDriver::DriverState;
  auto const state = notifier()->controllerState();
  CARD_TRACE(3, "handlePointOfLoadStatus state is " << state << " for " << name());

  bool const wasUp = driver.state() > waitForPointOfLoadsToPowerOn;
  if (state == ControllerState::on) {
    driver.handlePointOfLoadStatus();
  } else if (state == ControllerState::failed) {
    driver.doSetState(wasUp ? waitToLogPowerOutage : powerFailed);
  } else if (state == ControllerState::off && wasUp && driver.state() <= poweredOn) {
    CARD_TRACE(3, name() << " has powered off");
    driver.doSetState(powerFailed);
  }
}

}  // namespace Bayward
