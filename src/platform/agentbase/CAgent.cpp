#include "platform/agentbase/CAgent.h"

#include "platform/hardware/Supervisor.h"

namespace AgentBase {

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
