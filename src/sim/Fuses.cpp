/*
 * Merges the operator's and the ejector handles' power-off requests into one fuse, the operator's
 * at once and the handles' after a timer.
 */
#include "sim/Fuses.h"

namespace Sim {

Fuses::Fuses(Database const& database) : all_(database.powerFuse) {
  timer_ = Vek::make<Timer>(hardwareDelay, [this] {
    for (auto const& card : std::exchange(movedHandles_, {})) merge(card);
  });
  NotifieeOf::notifierIs(database.ejectorFuse);
  isRegisteredNotifieeIs(true);
}

void Fuses::operatorRequestIs(Vek::String8 const& card, Vek::String8 const& reason) {
  operatorRequests_[card] = reason;
  merge(card);
}

void Fuses::onPowerOffRequested(Vek::String8 const& card) {
  movedHandles_.insert(card);
  timer_->start();
}

// The operator's reason wins over the handle's, and the request is deleted only when both are
// empty.
void Fuses::merge(Vek::String8 const& card) {
  auto reason = operatorRequests_[card];
  if (reason.empty()) reason = notifier()->powerOffRequested(card);
  reason.empty() ? all_->powerOffRequestedDel(card) : all_->powerOffRequestedIs(card, reason);
}

}  // namespace Sim
