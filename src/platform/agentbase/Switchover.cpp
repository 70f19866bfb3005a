#include "platform/agentbase/Switchover.h"

namespace Stage {

Vek::Ptr<EventConfig> AgentConfig::eventIs(Vek::Name const& stage, Vek::String8 const& agentName) {
  auto const existing = event(stage);
  if (!existing || existing->agentName() != agentName) {
    events_.insert(Vek::make<EventConfig>(stage, agentName));
  }
  return event(stage);
}

}  // namespace Stage

namespace Redundancy::StageSmMgr {

SsoStageSm::SsoStageSm(Vek::Ptr<RedundancyStatus const> const& redundancyStatus,
                       Vek::Ptr<Stage::EventConfig> switchoverEventConfig,
                       Vek::String8 switchoverStageName)
    : switchoverEventConfig_(std::move(switchoverEventConfig)),
      switchoverStageName_(std::move(switchoverStageName)) {
  redundancyStatus_.attach(*this, redundancyStatus);
}

void SsoStageSm::handleStageReleased() {
  auto const status = redundancyStatus();
  if (smCreated_ || !status || !status->stageReleased(switchoverStageName_)) return;
  smCreated_ = true;
  createSm();
}

void SsoStageSm::forEachReactor(ReactorVisitor const& visit) const {
  Vek::forEachReactorOf(visit, redundancyStatus_);
}

}  // namespace Redundancy::StageSmMgr
