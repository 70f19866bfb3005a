#include "platform/agentbase/CAgent.h"

#include "platform/hardware/Supervisor.h"
#include "platform/vek/introspection/ObjectIf.h"

namespace AgentBase {

Vek::VekType* CAgent::_fwkType() {
  static Vek::VekType* type = nullptr;
  if (type) return type;

  Vek::BaseTypeBuilder entries(type, "AgentBase::CAgent", Mounter::_fwkType());
  entries.readOnly(entityManagerId, "entityManager", &CAgent::entityManager);
  entries.readOnly(cellIdId, "cellId", &CAgent::cellId);
  entries.readOnly(cellPathId, "cellPath", &CAgent::cellPath);
  entries.readOnly(redundancyStatusId, "redundancyStatus", &CAgent::redundancyStatus);
  entries.method(418, "doInit", &CAgent::doInit);
  return type;
}

void CAgent::start(Vek::Ptr<Statra::EntityManager> const& entityManager,
                   Vek::Ptr<Redundancy::RedundancyStatus> const& redundancyStatus) {
  update(entityManager_, entityManager, entityManagerId, &NotifieeConst::onEntityManager);
  update(cellId_, Cell::cellId(), cellIdId, &NotifieeConst::onCellId);
  update(cellPath_, Cell::cellPath(), cellPathId, &NotifieeConst::onCellPath);
  update(redundancyStatus_, redundancyStatus, redundancyStatusId,
         &NotifieeConst::onRedundancyStatus);
  doInit();
}

}  // namespace AgentBase
