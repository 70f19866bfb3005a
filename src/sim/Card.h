// One simulated card. A moment after any write, each of its inputs takes the level that follows
// from the agent's requests and from the other inputs, step after step until nothing moves.
#pragma once

#include <deque>
#include <memory>

#include "sim/CardSwitch.h"
#include "sim/Fpga.h"

namespace Sim {

// Its entities, its holds and its flash are the same each time that it is in its slot.
class Card {
 public:
  using CardState = Hardware::Card::CardStatus::CardState;

  // How long a card is away when its power-cycle pin has been driven.
  static constexpr Vek::Seconds hardResetTime = 1.0;

  // No two cards of a chassis share a number. It is also the card's PCI domain.
  Card(Database& database, Vek::Name const& name, std::uint16_t number, CardMakeup const& makeup);
  Card(Card const&) = delete;
  Card& operator=(Card const&) = delete;

  Vek::Name const& name() const { return config_->name(); }

  // Pulls the card, which loses all power, or pushes it back in.
  bool present() const { return present_; }
  void presentIs(bool present);

  // From now on the input reads `level`; the hardware behind it, and so every other input, goes on
  // as before. The ejector pin is the handle: holding it low opens it.
  void hold(Input input, Level level);
  void release(Input input);
  void releaseAll();
  // Everything that can be held.
  std::vector<Input> inputs() const;

  Vek::Ptr<Hardware::Card::PcieCardConfig> const& config() const { return config_; }
  // Empty until the agent has made one for this insertion.
  Vek::Ptr<Hardware::Card::CardStatus> status() const;
  CardState state() const;

  // Also for a pin that the configuration leaves out.
  Vek::Ptr<Hardware::Gpio::PinConfig> const& pinConfig(Signal pin) const;
  // Null for a card without one.
  CardSwitch* pcieSwitch() const { return switch_.get(); }
  Fpga& fpga(std::size_t index = 0) { return fpgas_.at(index); }
  std::deque<Fpga>& fpgas() { return fpgas_; }

  // Something that the hardware follows has changed.
  void wake() { step_->start(); }

 private:
  struct Pin {
    Vek::Ptr<Hardware::Gpio::PinConfig> config;
    Vek::Ptr<Hardware::Gpio::PinStatus> status;
    std::uint32_t undriven;
  };
  struct Line {
    Level unpowered;
    Level level = unpowered;
    std::optional<Level> held = {};
  };
  using ControllerStatuses = std::vector<Vek::Ptr<Hardware::PowerController::ControllerStatus>>;

  // CardAssembly.cpp
  void addPins(CardMakeup const& makeup);
  void addPowerSupplies(CardMakeup const& makeup);
  void addSwitch(CardMakeup const& makeup, std::uint16_t number);
  void addFpga(FpgaMakeup const& makeup, std::uint16_t number);
  void addPartialReconfig(Hardware::Xilinx::ReconfigState outcome, std::uint16_t number);
  void addLine(Input input, Level unpowered) { lines_.emplace(input, Line{unpowered}); }
  void follow(Vek::Ptr<Vek::Entity const> const& entity);

  void step();
  void losePower();
  Level nextLevel(Input input) const;
  Level nextControllerLevel(Input controller) const;
  bool preMainDomainUp() const;
  void publish(Input input);
  Level levelOf(Input input) const { return lines_.at(input).level; }
  bool high(Input input) const { return levelOf(input).value != Hardware::Gpio::low; }
  bool driven(Signal pin) const { return pinConfig(pin)->value() != Hardware::Gpio::low; }

  Database& database_;
  Vek::Ptr<Hardware::Card::PcieCardConfig> config_;
  bool present_ = false;

  std::map<Signal, Pin> pins_;
  std::vector<Vek::Ptr<Hardware::PowerController::ControllerConfig>> controllerConfigs_;
  ControllerStatuses controllers_;
  ControllerStatuses pointsOfLoad_;
  std::unique_ptr<CardSwitch> switch_;
  std::deque<Fpga> fpgas_;

  std::map<Input, Line> lines_;
  std::vector<Vek::Ptr<Vek::Observer>> observers_;
  Vek::Ptr<Timer> step_ = Vek::make<Timer>(hardwareDelay, [this] { step(); });
  Vek::Ptr<Timer> comeBack_ = Vek::make<Timer>(hardResetTime, [this] { presentIs(true); });
};

}  // namespace Sim
