// Activities, in which deferred notifications wait for the event loop, and their manager.
#pragma once

#include <deque>

#include "platform/vek/Clock.h"
#include "platform/vek/Entity.h"

namespace Vek {

// The watchers that have something pending, in the order of their first pending change.
class ActivitySm {
 public:
  void enqueue(PtrInterface::NotifieeConst& watcher) { queue_.emplace_back(&watcher); }

  // Serves those that wait now; any that they wake wait for the next turn. False when none did.
  bool run();

 private:
  std::deque<BackPtr<PtrInterface::NotifieeConst>> queue_;
};

class ActivityConfig : public Typed<ActivityConfig> {
 public:
  // In each turn of the loop, lower priority numbers run first.
  ActivityConfig(Name name, unsigned priority);
  ActivitySm& sm() const { return sm_; }

 private:
  ActivitySm& sm_;
};

class ActivityManagerConfig : public Entity {
 public:
  using Entity::Entity;

  Ptr<Clock const> clock() const { return clock_; }
  // The activity of that name, made at the first request.
  Ptr<ActivityConfig> activityIs(Name const& name, unsigned priority);

 private:
  Ptr<Clock const> clock_ = make<Clock>("clock");
  HashMap<ActivityConfig> activities_;
};

Ptr<ActivityManagerConfig> activityManager();

}  // namespace Vek
