// The few things that the driver does to a card's power, and the questions that it asks about it.
// An ECB is an electronic circuit breaker: a card's main power comes through one or two of them.
#include "agent/Trace.h"
#include "driver/PcieCardDriver.h"

namespace Bayward {

using Hardware::Gpio::high, Hardware::Gpio::low;
using Hardware::PowerController::ControllerState, Hardware::PowerController::RequestedState;

void PcieCardDriver::drive(Output const& pin, std::uint32_t level) {
  if (pin) pin->valueIs(level);
}

// The logic goes into reset before it loses its rails.
void PcieCardDriver::doPowerOffControllers() {
  CARD_TRACE(5, "doPowerOffControllers");
  if (pcieSwitchConfig_) pcieSwitchConfig_->inResetIs(true);
  drive(pcieResetPinConfig_, high);
  drive(fpgaResetPinConfig_, high);
  fpgasRunningIs(false);
  drive(clkResetPinConfig_, high);
  drive(smbusEnablePinConfig_, low);
  requestControllers(RequestedState::off);
}

void PcieCardDriver::doPowerOffPrimaryEcb() {
  CARD_TRACE(5, "doPowerOffPrimaryEcb");
  allEcbPinsIs(false);
  doSetHardwareCardStatus(CardState::poweredOff);
}

void PcieCardDriver::fpgasRunningIs(bool running) {
  auto const card = config();
  if (!card) return;
  for (auto const& fpga : card->pciFpgaStatus) fpga->runningIs(running);
}

void PcieCardDriver::requestControllers(RequestedState state) {
  for (auto const& controller : powerControllerConfig_) controller->held()->requestedStateIs(state);
}

bool PcieCardDriver::controllersPoweredOff() const {
  CARD_TRACE(5, "controllersPoweredOff: checking controllers");
  for (auto const& controller : powerControllerStatus_) {
    auto const state = controller->notifier()->controllerState();
    CARD_TRACE(5, controller->name() << " state is " << state);
    if (state != ControllerState::off) {
      CARD_TRACE(5, "controller not powered off");
      return false;
    }
  }
  return true;
}

bool PcieCardDriver::allEcbPinsPresent() const {
  return ecbOn1PinConfig_ && ecbOn1PinStatus_ && (!ecbOn2PinConfig_ || ecbOn2PinStatus_);
}

void PcieCardDriver::allEcbPinsIs(bool turnOn) {
  drive(ecbOn1PinConfig_, turnOn ? high : low);
  drive(ecbOn2PinConfig_, turnOn ? high : low);
}

bool PcieCardDriver::allEcbPins(bool checkOn) const {
  if (!ecbOn1PinStatus_) return true;
  auto const first = ecbOn1PinStatus()->value();
  auto const second = ecbOn2PinStatus_ ? ecbOn2PinStatus()->value() : first;
  return checkOn ? (first & second) != low : (first | second) == low;
}

Vek::String8 PcieCardDriver::powerOffReason() const {
  return powerFuse_ ? powerFuse()->powerOffRequested(name()) : Vek::String8();
}

bool PcieCardDriver::powerEnabled() const {
  return !allEcbPinsPresent() || powerOffReason().empty();
}

void PcieCardDriver::doSetHardwareCardStatus(CardState newState) {
  CARD_TRACE(5, "doSetHardwareCardStatus " << status_->state() << " -> " << newState);
  if (newState == status_->state()) return;
  status_->stateIs(newState);
  status_->cardStateChangesInc(1);
  status_->lastCardStateChangeTimeIs(Vek::now());
}

}  // namespace Bayward
