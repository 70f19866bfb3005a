// How a card's hardware answers the agent.
#include "sim/Card.h"

namespace Sim {

using Hardware::PowerController::ControllerState;
using Hardware::PowerController::RequestedState;

void Card::presentIs(bool present) {
  // Stopped even when nothing else changes, so that a card pulled while it is away for a power
  // cycle stays out.
  comeBack_->stop();
  if (std::exchange(present_, present) == present) return;
  if (present) {
    // The new number makes status() pass over a CardStatus left from an earlier insertion. It is
    // set before the config is inserted, so whoever finds the config there finds the right number.
    config_->statusNumber = ++database_.insertions;
    wake();
    database_.cardConfig->pcieCardConfig.insert(config_);
  } else {
    database_.cardConfig->pcieCardConfig.erase(name());
    losePower();
  }
}

void Card::hold(Input input, Level level) {
  // Only `held` changes. The level behind it goes on being computed, so a release shows at once
  // what the hardware has reached meanwhile. An input that this card lacks makes at() throw.
  lines_.at(input).held = level;
  publish(input);
}

void Card::release(Input input) {
  lines_.at(input).held.reset();
  publish(input);
}

void Card::releaseAll() {
  for (auto const input : inputs()) release(input);
}

std::vector<Input> Card::inputs() const {
  std::vector<Input> all;
  for (auto const& [input, line] : lines_) all.push_back(input);
  return all;
}

Vek::Ptr<Hardware::Card::CardStatus> Card::status() const {
  auto const status = database_.cardStatus->cardStatus(name());
  return present_ && status && status->statusNumber() == config_->statusNumber ? status : nullptr;
}

Card::CardState Card::state() const {
  auto const published = status();
  return published ? published->state() : CardState::unknown;
}

Vek::Ptr<Hardware::Gpio::PinConfig> const& Card::pinConfig(Signal pin) const {
  return pins_.at(pin).config;
}

void Card::step() {
  if (!present_) return;
  // Losing power puts this pin's request back to low, so the card does not cycle again on its
  // return. The timer must start after presentIs, which stops it.
  if (driven(Signal::powerCycle)) {
    presentIs(false);
    return comeBack_->start();
  }

  // Every next level is computed from the old ones before any is stored, so the order of the map
  // does not matter and a change travels one stage per step. With a controller requested on,
  // powerGood rises in one step, the controller is changing in the next and on in the third.
  std::vector<std::pair<Input, Level>> changes;
  for (auto const& [input, line] : lines_) {
    if (auto const next = nextLevel(input); next != line.level) changes.emplace_back(input, next);
  }
  // Nothing moved, so the timer is left alone and the card rests until the next wake.
  if (changes.empty()) return;

  wake();
  // True just when pcieReady is about to rise. The test needs the old levels, since once the new
  // ones are stored the rise can no longer be seen.
  if (!high(Signal::pcieReady) && preMainDomainUp()) {
    for (auto& fpga : fpgas_) fpga.loadFromFlash();
  }
  // All levels are stored before the first is published, so nothing that reacts to a published
  // value finds a mix of old and new ones.
  for (auto const& [input, level] : changes) lines_.at(input).level = level;
  for (auto const& [input, level] : changes) publish(input);
}

void Card::losePower() {
  for (auto const& [signal, pin] : pins_) pin.config->valueIs(pin.undriven);
  for (auto const& request : controllerConfigs_) request->requestedStateIs(RequestedState::none);
  if (switch_) switch_->config->inResetIs(true);
  for (auto const& fpga : fpgas_) {
    fpga.bridge->enabledIs(true);
    fpga.status->runningIs(false);
  }
  // A held input goes on showing its held value, since publish prefers that; only the level behind
  // it falls.
  for (auto& [input, line] : lines_) {
    line.level = line.unpowered;
    publish(input);
  }
  // Comes last, because the writes above are to entities that the card follows and may have
  // started the timer again.
  step_->stop();
}

Level Card::nextLevel(Input input) const {
  using enum Signal;
  switch (input.signal) {
    case tempAlert:
    case dpmAlert:
    case pcieFatalErr: return false;
    case ejectorClosed:
    case ready: return true;
    // Straight from the requests: with the ECBs reading on, the driver takes a 0 for lost power.
    case powerGood: return driven(ecbOn1) && driven(ecbOn2);
    case pointOfLoad: return high(powerGood) ? ControllerState::on : ControllerState::off;
    case controller: return nextControllerLevel(input);
    case pcieReady: return preMainDomainUp();
    case ntModeConfigured:
      // No test for a null switch is needed here or in the cases below, as only addSwitch adds the
      // lines for them.
      return high(pcieReady) && !high(pcieReset) && !switch_->config->inReset();
    case inService:
    case upstreamBridgeListed:
    case upstreamBridgePresent:
      return high(ntModeConfigured) && !switch_->supervisorBridge->disableDownstreamPort();
    case fpgaPresent:
      return high(upstreamBridgePresent) && !high(fpgaReset) && fpgas_[input.index].revision() &&
             fpgas_[input.index].bridge->enabled();
    // The remaining pins read back what is requested of them.
    default: return pinConfig(input.signal)->value();
  }
}

Level Card::nextControllerLevel(Input controller) const {
  bool const on = high(Signal::powerGood) &&
                  controllerConfigs_[controller.index]->requestedState() == RequestedState::on;
  Level const goal = on ? ControllerState::on : ControllerState::off;
  auto const level = levelOf(controller);
  // A controller passes through `changing` both ways: off, changing, on. From `changing` it goes
  // straight to the goal, even if the goal has turned back meanwhile.
  return level == goal || level == ControllerState::changing ? goal : ControllerState::changing;
}

// The platform takes the domain down for a card that is published as off. For one with neither
// controllers nor an SMBus pin nothing else would, and the driver waits for it before the ECBs.
bool Card::preMainDomainUp() const {
  for (std::size_t index = 0; index < controllers_.size(); ++index) {
    if (levelOf({Signal::controller, index}) != ControllerState::on) return false;
  }
  // An SMBus pin that cannot be driven is strapped high, and a card without controllers skips the
  // loop, so such a card depends on powerGood and its published state alone.
  return high(Signal::powerGood) && high(Signal::smbusEnable) && state() != CardState::poweredOff;
}

void Card::publish(Input input) {
  using enum Signal;
  auto const& line = lines_.at(input);
  // The ejector pin starts as not read, and a hold does not show until the first step with the
  // card present has given it a level.
  bool const unread = input == ejectorClosed && line.level == Hardware::Gpio::notRead;
  auto const value = (line.held && !unread ? *line.held : line.level).value;

  switch (input.signal) {
    case controller: return controllers_[input.index]->controllerStateIs(ControllerState{value});
    case pointOfLoad: return pointsOfLoad_[input.index]->controllerStateIs(ControllerState{value});
    case ready: return config_->readyIs(value);
    case pcieReady:
      // Counts rises of the published value, not of the level. Publishing a high again adds
      // nothing, but holding the input low and releasing it while the level is high starts a new
      // generation.
      if (value && !config_->pcieReady()) ++config_->pcieReadyGenerationId;
      return config_->pcieReadyIs(value);
    case ntModeConfigured: return switch_->status->ntModeConfiguredIs(value);
    case inService: return switch_->status->inServiceIs(value);
    case upstreamBridgeListed: return switch_->listedIs(value);
    case upstreamBridgePresent: return switch_->upstreamBridge->hardwarePresentIs(value);
    case fpgaPresent: return fpgas_[input.index].device->hardwarePresentIs(value);
    default: return pins_.at(input.signal).status->valueIs(value);
  }
}

}  // namespace Sim
