// What the card agent publishes of each card. It outlives the agent, which is how a restarted
// agent finds the cards that are already running.
#pragma once

#include "platform/hardware/CardConfig.h"
#include "platform/vek/Time.h"

namespace Hardware::DaughterCard {

class DaughterCardStatus : public Vek::Entity {
 public:
  using Entity::Entity;

  Vek::Ptr<DaughterCardConfig const> config() const { return config_; }
  void configIs(Vek::Ptr<DaughterCardConfig const> const& config) { config_ = config; }

 private:
  Vek::Ptr<DaughterCardConfig const> config_;
};

}  // namespace Hardware::DaughterCard

namespace Hardware::Card {

class CardStatus : public Vek::Typed<CardStatus> {
 public:
  enum class CardState : std::uint32_t {
    unknown = 0,
    poweredOff = 1,
    powerOnFailed = 2,
    poweringOn = 3,
    upgradingFpga = 4,
    poweredOn = 5,
  };

  static constexpr Vek::AttributeId stateId = 259;

  CardStatus(Vek::Name name, std::uint32_t statusNumber)
      : Typed(std::move(name)), statusNumber_(statusNumber) {}

  static Vek::VekType* _fwkType_CardState();

  // "<run directory>/<name>.pipe". The caller unlinks this path, so whatever the name holds it is
  // encoded into one path component, and no two names share one.
  static Vek::String8 powerRequestPipePath(Vek::Name const& cardName);

  std::uint32_t statusNumber() const { return statusNumber_; }

  CardState state() const { return state_; }
  void stateIs(CardState state) { update(state_, state, stateId); }
  std::uint32_t cardStateChanges() const { return cardStateChanges_; }
  void cardStateChangesInc(std::uint32_t count) { cardStateChanges_ += count; }
  Vek::Seconds lastCardStateChangeTime() const { return lastCardStateChangeTime_; }
  void lastCardStateChangeTimeIs(Vek::Seconds time) { lastCardStateChangeTime_ = time; }

  auto const& daughterCardStatus() const { return daughterCardStatus_; }
  // The existing entry, or a new one.
  Vek::Ptr<DaughterCard::DaughterCardStatus> daughterCardStatusIs(Vek::Name const& name);
  void daughterCardStatusDel(Vek::Name const& name) { daughterCardStatus_.erase(name); }

 private:
  std::uint32_t statusNumber_;
  CardState state_ = CardState::unknown;
  std::uint32_t cardStateChanges_ = 0;
  Vek::Seconds lastCardStateChangeTime_ = 0;
  Vek::RbTreeMap<DaughterCard::DaughterCardStatus> daughterCardStatus_;
};

Vek::Enumeration enumeration(CardStatus::CardState);
inline Vek::VekType* enumType(CardStatus::CardState) { return CardStatus::_fwkType_CardState(); }
using Vek::operator<<;

class Status : public Vek::Typed<Status> {
 public:
  static constexpr Vek::AttributeId cardStatusId = 258;

  class NotifieeConst : public Vek::NotifieeOf<Status> {
   public:
    virtual void onCardStatus(Vek::Name const&) {}
  };

  using Typed::Typed;

  Vek::Ptr<CardStatus> cardStatus(Vek::Name const& name) const { return cardStatus_(name); }
  // The existing entry, whatever its number, or a new one.
  Vek::Ptr<CardStatus> cardStatusIs(Vek::Name const& name, std::uint32_t statusNumber);
  void cardStatusDel(Vek::Name const& name);

 private:
  Vek::HashMap<CardStatus> cardStatus_;
};

}  // namespace Hardware::Card
