// GPIO pins: a configuration holds the level asked for, a status the level read back.
#pragma once

#include "platform/vek/Entity.h"

namespace Hardware::Gpio {

// A pin's value is a plain number; these are the ones that have a meaning.
inline constexpr std::uint32_t low = 0;
inline constexpr std::uint32_t high = 1;
inline constexpr std::uint32_t notRead = 2;

// The GPIO expanders of the chassis. Agents reach the pins through the card configurations.
class Config : public Vek::Entity {
 public:
  using Entity::Entity;
};

class PinConfig : public Vek::Typed<PinConfig> {
 public:
  static constexpr Vek::AttributeId valueId = 259;

  using Typed::Typed;

  std::uint32_t value() const { return value_; }
  void valueIs(std::uint32_t value) { update(value_, value, valueId); }

 private:
  std::uint32_t value_ = low;
};

class PinStatus : public Vek::Typed<PinStatus> {
 public:
  static constexpr Vek::AttributeId valueId = 261;

  class NotifieeConst : public Vek::NotifieeOf<PinStatus> {
   public:
    virtual void onValue() {}
  };

  // `label` names the signal that the pin carries, as in "EjectorClosed".
  PinStatus(Vek::Name name, Vek::String8 label)
      : Typed(std::move(name)), label_(std::move(label)) {}

  Vek::String8 const& label() const { return label_; }
  std::uint32_t value() const { return value_; }
  void valueIs(std::uint32_t value) { update(value_, value, valueId, &NotifieeConst::onValue); }

 private:
  Vek::String8 label_;
  std::uint32_t value_ = low;
};

// A card may lack either half of a pin, or both.
struct Pin {
  Vek::Ptr<PinConfig> config;
  Vek::Ptr<PinStatus const> status;
};

}  // namespace Hardware::Gpio
