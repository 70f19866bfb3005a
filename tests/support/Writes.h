// A record of what the agent changes on a card, in order, as in "ecbOn1 1" or "state poweredOn".
#pragma once

#include <sstream>

#include "sim/Card.h"

namespace Testing {

// Keeps one observer for each thing it watches. A notification makes the observer read the value
// at that moment and append it, so the order of the lines is the order of the notifications.
class Writes {
 public:
  explicit Writes(Sim::Card& card) {
    using Sim::Signal;
    for (auto const pin :
         {Signal::clkReset, Signal::fpgaReset, Signal::ecbOn1, Signal::ecbOn2, Signal::pcieReset,
          Signal::port1Upstream, Signal::smbusEnable, Signal::fpgaProgram, Signal::powerCycle}) {
      record(Vek::stringValue(pin), card.pinConfig(pin), &Hardware::Gpio::PinConfig::value);
    }
    for (auto const& controller : card.config()->powerControllerConfig) {
      record(controller->name(), controller, [](auto const& config) {
        return config.requestedState() == Hardware::PowerController::RequestedState::on ? "on"
                                                                                        : "off";
      });
    }
    // Cards differ in what they have. A part that is absent when the record is made, here the
    // switch and below the status, is left out of it for good.
    if (auto const* const cardSwitch = card.pcieSwitch()) {
      using namespace Hardware::PcieSwitch;
      record("switchInReset", cardSwitch->config, &PcieSwitchConfig::inReset);
      record("portDisabled", cardSwitch->supervisorBridge, &BridgeConfig::disableDownstreamPort);
    }
    for (auto const& fpga : card.fpgas()) {
      record("fpgaRunning", fpga.status, &Hardware::Fpga::PciFpgaStatus::running);
    }
    if (card.status()) record("state", card.status(), &Hardware::Card::CardStatus::state);
  }
  // The observers hold `this`, so those of a copy would still write to the original.
  Writes(Writes const&) = delete;
  Writes& operator=(Writes const&) = delete;

  // Those since the last call.
  std::vector<std::string> take() { return std::exchange(writes_, {}); }

 private:
  template <class Entity, class Read>
  void record(Vek::String8 const& label, Vek::Ptr<Entity> const& entity, Read read) {
    // Captured by value, because the text is made long after record() has returned. std::invoke
    // lets `read` be a member function or a lambda.
    auto const text = [=] {
      return (std::ostringstream{} << label << ' ' << std::invoke(read, *entity)).str();
    };
    observers_.push_back(
        Vek::make<Vek::Observer>(entity, [this, text](auto) { writes_.push_back(text()); }));
  }

  std::vector<std::string> writes_;
  // Declared after `writes_`, so that these references are dropped before the lines they append
  // to.
  std::vector<Vek::Ptr<Vek::Observer>> observers_;
};

}  // namespace Testing
