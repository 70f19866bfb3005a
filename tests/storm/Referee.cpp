/*
 * Turns what is seen of the chassis into a record for each slot and fails the running test when
 * that record breaks a rule. Observers on the pins and the fuse, along with the card states passed
 * in, note times and counts, and the checks compare them with the present moment. Spacing and
 * power-off requests are judged as an ECB goes on, and hard resets as the power-cycle pin is
 * driven. Whether a card published as on has power is judged later, by a timer of zero length.
 */
#include "storm/Referee.h"

#include <gtest/gtest.h>

namespace Testing {
namespace {

using CardState = Sim::Card::CardState;
using Hardware::Gpio::high;
using Sim::Signal;

constexpr Vek::Seconds powerOnSpacing = 1.0;
constexpr Vek::Seconds roundingError = 1e-9;
constexpr unsigned maxHardResets = 3;

}  // namespace

Referee::Referee(Sim::Chassis const& chassis)
    : chassis_(chassis),
      fuse_(
          Vek::make<Vek::Observer>(chassis.database().powerFuse, [this](auto) { handleFuse(); })) {}

void Referee::watch(Sim::Card const& card) {
  auto& slot = slots_[card.name()];
  auto const& serialNumber = card.config()->serialNumber;
  // exchange() stores the new serial number and returns the old one. The same card put back keeps
  // its count, so returning to its slot does not earn it more resets.
  if (std::exchange(slot.serialNumber, serialNumber) != serialNumber) slot.hardResets = 0;

  auto const observe = [&](Signal signal, auto handler) {
    auto const pin = card.pinConfig(signal);
    return Vek::make<Vek::Observer>(pin, [this, handler, pin, name = card.name()](auto) {
      (this->*handler)(name, pin->value() == high);
    });
  };
  slot.pins = {observe(Signal::ecbOn1, &Referee::handleEcb),
               observe(Signal::ecbOn2, &Referee::handleEcb),
               observe(Signal::powerCycle, &Referee::handlePowerCyclePin)};
}

void Referee::handleCardState(Vek::Name const& card, CardState state) {
  if (state != CardState::poweredOn) return;
  // The limit is on resets without a power-on in between.
  slots_[card].hardResets = 0;
  afterHandler_->start();
}

void Referee::handleAgentStart() {
  for (auto& [name, slot] : slots_) {
    slot.switchedOn = -Vek::never;
    slot.hardResets = 0;
  }
}

void Referee::handleEcb(Vek::Name const& card, bool on) {
  // Switching off breaks no spacing, but the card may still be published as on.
  if (!on) return afterHandler_->start();
  slots_[card].switchedOn = Vek::now();
  checkPowerOnsAreSpaced(card);
  checkNoPowerOffRequestStands(card);
}

void Referee::handlePowerCyclePin(Vek::Name const& card, bool driven) {
  if (!driven) return;
  ++slots_[card].hardResets;
  checkHardResetsAreLimited(card);
}

void Referee::handleFuse() {
  for (auto& [name, slot] : slots_) {
    bool const stands = !chassis_.database().powerFuse->powerOffRequested(name).empty();
    auto& since = slot.powerOffRequestedSince;
    // A request that is renewed keeps its first moment: filed at 5 and changed at 8, it still
    // counts from 5.
    since = stands ? std::min(since, Vek::now()) : Vek::never;
  }
}

void Referee::checkPowerOnsAreSpaced(Vek::Name const& card) const {
  for (auto const& [other, slot] : slots_) {
    if (other == card) continue;
    // If the other card went on at 10.0, this one fails at 10.4 and passes at 11.0.
    EXPECT_GE(Vek::now() - slot.switchedOn, powerOnSpacing - roundingError)
        << card << " was switched on too soon after " << other;
  }
}

// Simulated time moves on only when everything has been delivered, so a request from an earlier
// moment has reached the driver, and one from this very moment may not have.
void Referee::checkNoPowerOffRequestStands(Vek::Name const& card) const {
  EXPECT_GE(slots_.at(card).powerOffRequestedSince, Vek::now())
      << card << " was switched on against a power-off request";
}

// The ECBs that a card has no pin for are strapped on.
void Referee::checkCardsPublishedOnHavePower() const {
  for (auto const& [name, card] : chassis_.cards()) {
    if (card->state() != CardState::poweredOn) continue;
    for (auto const ecb : {Signal::ecbOn1, Signal::ecbOn2}) {
      EXPECT_EQ(card->pinConfig(ecb)->value(), high)
          << name << " is published as powered on while " << ecb << " is held off";
    }
  }
}

void Referee::checkHardResetsAreLimited(Vek::Name const& card) const {
  EXPECT_LE(slots_.at(card).hardResets, maxHardResets) << card << " got too many hard resets";
}

}  // namespace Testing
