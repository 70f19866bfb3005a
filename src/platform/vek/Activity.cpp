#include "platform/vek/Activity.h"

#include "platform/vek/EventLoop.h"

namespace Vek {

bool ActivitySm::run() {
  auto const waiting = queue_.size();
  for (std::size_t served = 0; served < waiting && !queue_.empty(); ++served) {
    auto const watcher = queue_.front().lock();
    queue_.pop_front();
    if (watcher) watcher->deliver();
  }
  return waiting > 0;
}

ActivityConfig::ActivityConfig(Name name, unsigned priority)
    : Typed(std::move(name)), sm_(EventLoop::global().activitySm(priority)) {}

Ptr<ActivityConfig> ActivityManagerConfig::activityIs(Name const& name, unsigned priority) {
  if (!activities_(name)) activities_.insert(make<ActivityConfig>(name, priority));
  return activities_(name);
}

Ptr<ActivityManagerConfig> activityManager() {
  static auto* const manager = make<ActivityManagerConfig>("activityManager").release();
  return manager;
}

}  // namespace Vek
