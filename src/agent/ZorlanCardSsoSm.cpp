/*
 * Turns the release of the switchover stage into the start of card handling: createSm asks the
 * root for its reactor, built from the entities that the root has gathered. The link to the root
 * is cleared on retirement, after which createSm only traces.
 */
#include "agent/ZorlanCardSsoSm.h"

#include "agent/Root.h"
#include "agent/Trace.h"

namespace Bayward {

ZorlanCardSsoSm::ZorlanCardSsoSm(
    Vek::Ptr<Redundancy::RedundancyStatus const> const& redundancyStatus,
    Vek::Ptr<Stage::EventConfig> const& switchoverEventConfig,
    Vek::String8 const& switchoverStageName, Root* root)
    : SsoStageSm(redundancyStatus, switchoverEventConfig, switchoverStageName), root_(root) {
  // Called here, not in the base, because root_ must be set first.
  handleInitialized();
}

bool ZorlanCardSsoSm::vekInService() const { return Vek::inServiceUnder(*this, root_); }

// A machine that its root has let go of starts nothing, also when its stage is released again.
void ZorlanCardSsoSm::vekRetire() {
  root_ = nullptr;
  SsoStageSm::vekRetire();
}

void ZorlanCardSsoSm::createSm() {
  VEK_TRACE(8, "virtual void Bayward::ZorlanCardSsoSm::createSm()");
  // The lock keeps the root alive while its fields are read.
  auto const root = root_.lock();
  if (!root) {
    VEK_TRACE(1, "ZorlanCardSsoSm has no root to start");
    return;
  }
  root->reactorIs(root->config(), root->status(), root->powerFuse(), root->powerFuseEjector(),
                  root->pciDeviceStatusDir(), root->entityManager(),
                  root->modularSystemConfigSlot());
}

}  // namespace Bayward
