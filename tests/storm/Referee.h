// The rules that hold whatever happens to the chassis. They are checked on what the hardware and an
// operator can see, the pins, the fuse and the published card states, and never on the agent.
#pragma once

#include "sim/Chassis.h"

namespace Testing {

class Referee {
 public:
  explicit Referee(Sim::Chassis const& chassis);
  Referee(Referee const&) = delete;
  Referee& operator=(Referee const&) = delete;

  // Follows a new card, in place of the one that had its slot.
  void watch(Sim::Card const& card);
  void handleCardState(Vek::Name const& card, Sim::Card::CardState state);
  // An agent knows nothing of its predecessor's power-on slots and hard resets.
  void handleAgentStart();

 private:
  struct Slot {
    std::vector<Vek::Ptr<Vek::Observer>> pins;
    Vek::Seconds switchedOn = -Vek::never;
    Vek::Seconds powerOffRequestedSince = Vek::never;
    Vek::String8 serialNumber;
    unsigned hardResets = 0;
  };

  void handleEcb(Vek::Name const& card, bool on);
  void handlePowerCyclePin(Vek::Name const& card, bool driven);
  void handleFuse();

  void checkPowerOnsAreSpaced(Vek::Name const& card) const;
  void checkNoPowerOffRequestStands(Vek::Name const& card) const;
  void checkCardsPublishedOnHavePower() const;
  void checkHardResetsAreLimited(Vek::Name const& card) const;

  Sim::Chassis const& chassis_;
  std::map<Vek::Name, Slot> slots_;
  Vek::Ptr<Vek::Observer> fuse_;
  // A driver writes the pins and the card state one after the other. Nobody can look in between.
  Vek::Ptr<Sim::Timer> afterHandler_ =
      Vek::make<Sim::Timer>(0.0, [this] { checkCardsPublishedOnHavePower(); });
};

}  // namespace Testing
