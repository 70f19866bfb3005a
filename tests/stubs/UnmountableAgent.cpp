// Stands in for the agent's library, and asks for a path that no chassis has.
#include "platform/agentbase/CAgent.h"

namespace {

class UnmountableAgent : public AgentBase::CAgent {
 public:
  using CAgent::CAgent;

  void doInit() override {
    auto const group = entityManager()->getMountGroup(this);
    group->doMount({"no/such/path", "Vek::Dir", "r"});
    group->doClose(false, "", 0.0);
  }
};

}  // namespace

extern "C" AgentBase::CAgent* rootFactory(char const* name) {
  return Vek::make<UnmountableAgent>(name).release();
}
