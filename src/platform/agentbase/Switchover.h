// Switchover stages. A supervisor that takes over starts its agents stage by stage, so an agent
// registers for its stage and leaves the hardware alone until that stage is released.
#pragma once

#include <set>

#include "platform/vek/Reactor.h"

namespace Stage {

// Named for its stage.
class EventConfig : public Vek::Typed<EventConfig> {
 public:
  EventConfig(Vek::Name stage, Vek::String8 agentName)
      : Typed(std::move(stage)), agentName_(std::move(agentName)) {}
  Vek::String8 const& agentName() const { return agentName_; }

 private:
  Vek::String8 agentName_;
};

class AgentConfig : public Vek::Entity {
 public:
  using Entity::Entity;

  Vek::Ptr<EventConfig> event(Vek::Name const& stage) const { return events_(stage); }
  Vek::Ptr<EventConfig> eventIs(Vek::Name const& stage, Vek::String8 const& agentName);

 private:
  Vek::HashMap<EventConfig> events_;
};

}  // namespace Stage

namespace Redundancy {

class RedundancyStatus : public Vek::Typed<RedundancyStatus> {
 public:
  static constexpr Vek::AttributeId stageReleasedId = 258;

  class NotifieeConst : public Vek::NotifieeOf<RedundancyStatus> {
   public:
    virtual void onStageReleased() {}
  };

  using Typed::Typed;

  bool stageReleased(Vek::String8 const& stage) const { return released_.contains(stage); }
  void releaseStage(Vek::String8 const& stage) {
    if (released_.insert(stage).second) notify(stageReleasedId, &NotifieeConst::onStageReleased);
  }

 private:
  std::set<Vek::String8> released_;
};

namespace StageSmMgr {

class SsoStageSm : public Vek::ReactorOwner {
 public:
  SsoStageSm(Vek::Ptr<RedundancyStatus const> const& redundancyStatus,
             Vek::Ptr<Stage::EventConfig> switchoverEventConfig, Vek::String8 switchoverStageName);

  static Vek::VekType* _fwkType();
  Vek::VekType* fwkType() const override { return _fwkType(); }

  Vek::Ptr<RedundancyStatus const> redundancyStatus() const { return redundancyStatus_.entity(); }
  Vek::Ptr<Stage::EventConfig> switchoverEventConfig() const { return switchoverEventConfig_; }
  Vek::String8 switchoverStageName() const { return switchoverStageName_; }
  bool smCreated() const { return smCreated_; }

  // Called once, when the stage has been released.
  virtual void createSm() = 0;

 protected:
  // The derived class calls this as its constructor's last step: the stage may be open already.
  void handleInitialized() { handleStageReleased(); }

 private:
  void handleStageReleased();
  void forEachReactor(ReactorVisitor const& visit) const override;

  class VekRedundancyStatus : public Vek::AttributeReactor<RedundancyStatus::NotifieeConst,
                                                           RedundancyStatus::stageReleasedId,
                                                           &SsoStageSm::handleStageReleased> {
   public:
    using AttributeReactor::AttributeReactor;
    void onStageReleased() override { changed(); }
  };

  Vek::ReactorSlot<VekRedundancyStatus> redundancyStatus_;
  Vek::Ptr<Stage::EventConfig> switchoverEventConfig_;
  Vek::String8 switchoverStageName_;
  bool smCreated_ = false;
};

}  // namespace StageSmMgr
}  // namespace Redundancy
