#include "platform/agentbase/Switchover.h"

#include "platform/vek/introspection/ObjectIf.h"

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

Vek::VekType* SsoStageSm::_fwkType() {
  static Vek::VekType* type = nullptr;
  if (type) return type;

  Vek::BaseTypeBuilder entries(type, "Redundancy::StageSmMgr::SsoStageSm", nullptr);
  entries.readOnly(130, "redundancyStatus", &SsoStageSm::redundancyStatus);
  entries.readOnly(131, "switchoverEventConfig", &SsoStageSm::switchoverEventConfig);
  entries.readOnly(132, "switchoverStageName", &SsoStageSm::switchoverStageName);
  entries.readOnly(133, "smCreated", &SsoStageSm::smCreated);
  entries.method(134, "createSm", &SsoStageSm::createSm);
  return type;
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
