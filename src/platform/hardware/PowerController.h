// Power controllers, which are switched on request, and points of load, which only report.
#pragma once

#include "platform/vek/Entity.h"
#include "platform/vek/Enumeration.h"

namespace Hardware::PowerController {

enum class RequestedState : std::uint32_t { none = 0, off = 1, on = 2 };
enum class ControllerState : std::uint32_t {
  unknown = 0,
  off = 1,
  changing = 2,
  on = 3,
  failed = 4
};

Vek::Enumeration enumeration(ControllerState);
using Vek::operator<<;

class ControllerConfig : public Vek::Typed<ControllerConfig> {
 public:
  static constexpr Vek::AttributeId requestedStateId = 258;

  using Typed::Typed;

  RequestedState requestedState() const { return requestedState_; }
  void requestedStateIs(RequestedState state) { update(requestedState_, state, requestedStateId); }

 private:
  RequestedState requestedState_ = RequestedState::none;
};

class ControllerStatus : public Vek::Typed<ControllerStatus> {
 public:
  static constexpr Vek::AttributeId controllerStateId = 258;

  class NotifieeConst : public Vek::NotifieeOf<ControllerStatus> {
   public:
    virtual void onControllerState() {}
  };

  using Typed::Typed;

  ControllerState controllerState() const { return controllerState_; }
  void controllerStateIs(ControllerState state) {
    update(controllerState_, state, controllerStateId, &NotifieeConst::onControllerState);
  }

 private:
  ControllerState controllerState_ = ControllerState::unknown;
};

}  // namespace Hardware::PowerController
