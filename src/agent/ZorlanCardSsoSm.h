// Holds card handling back until the switchover machinery releases the agent's stage.
#pragma once

#include "platform/agentbase/Switchover.h"

namespace Bayward {

class Root;

// The root owns this machine and the machine calls back into the root, so the root's fields must
// be ready before it is created.
class ZorlanCardSsoSm : public Redundancy::StageSmMgr::SsoStageSm {
 public:
  // Defined in introspection/Types.h.
  class _Type;
  class GenericIf_;
  static Vek::VekType* _fwkType();
  Vek::VekType* fwkType() const override { return _fwkType(); }

  ZorlanCardSsoSm(Vek::Ptr<Redundancy::RedundancyStatus const> const& redundancyStatus,
                  Vek::Ptr<Stage::EventConfig> const& switchoverEventConfig,
                  Vek::String8 const& switchoverStageName, Root* root);
  static constexpr Vek::Factory<ZorlanCardSsoSm> ZorlanCardSsoSmIs{};

  // Tells whether the given arguments equal those the machine holds, compared in constructor
  // order. One difference, such as another stage name, makes it false.
  template <class... Args>
  bool builtFrom(Args const&... args) const {
    return std::tuple(redundancyStatus(), switchoverEventConfig(), switchoverStageName(), root()) ==
           std::tie(args...);
  }

  Root* root() const { return root_.get(); }

  void createSm() override;

  bool vekInService() const override;
  void vekRetire() override;

 private:
  // Does not own the root, which already owns this machine; an owning pointer would close a cycle.
  Vek::BackPtr<Root> root_;
};

}  // namespace Bayward
