// The process's one event loop. A turn serves ready descriptors, then due deadlines, then the
// activities. With nothing to do it sleeps in the kernel until there is.
#pragma once

#include <functional>
#include <list>
#include <map>
#include <unordered_map>

#include "platform/vek/Activity.h"
#include "platform/vek/UniqueFd.h"

namespace Vek {

class ChildProcess;

// Something that waits for a descriptor.
class EventSource {
 public:
  virtual void handleEvents(std::uint32_t epollEvents) = 0;

 protected:
  ~EventSource() = default;
};

class EventLoop {
 public:
  static EventLoop& global();

  Seconds now() const;

  // Simulated time stands still while there is work and jumps to the next deadline when there is
  // none. It starts from the same value at each call, so that a run can be repeated exactly; call
  // it while no deadline is armed.
  void simulatedTimeIs(bool on);

  // Runs until `done`, which is asked after every turn, or until the time is `limit`; returns
  // `done`'s last answer. Simulated time does not pass while a child process runs.
  bool runUntil(Seconds limit, std::function<bool()> const& done = nullptr);
  bool runFor(Seconds duration, std::function<bool()> const& done = nullptr) {
    return runUntil(now() + duration, done);
  }

  // Moves simulated time on by hand: as runFor, but without waiting for children.
  void step(Seconds duration);

  std::size_t runningChildren() const { return children_.size(); }
  // Oldest first. They are the loop's until they have been reaped.
  std::list<Ptr<ChildProcess>> const& children() const { return children_; }

  // Simulated time does not wait for a child that is known to be stuck, nor is its end reported.
  void childStalledIs(pid_t pid, bool stalled);
  bool waitsForChild() const { return oldestBusyChild() != nullptr; }

  // For the framework's own clock, activities, descriptors and children.
  DeadlineKey arm(Seconds time, Clock::NotifieeConst& watcher);
  void disarm(DeadlineKey key) { deadlines_.erase(key); }
  ActivitySm& activitySm(unsigned priority) { return activities_[priority]; }
  void watch(int descriptor, std::uint32_t epollEvents, EventSource& source);
  void unwatch(int descriptor);
  void addChild(Ptr<ChildProcess> const& child);
  void removeChild(ChildProcess& child);

 private:
  enum class Wait { no, yes };

  struct Watch {
    EventSource* source;
    std::uint64_t afterPoll;
  };

  EventLoop();

  bool turn(Wait wait);
  bool serveDescriptors(Wait wait);
  bool serveDeadlines();
  void waitUntil(Seconds time);
  void awaitChildren();
  void setAlarm(Seconds time);
  Seconds nextDeadline() const;
  ChildProcess* oldestBusyChild() const;

  UniqueFd epoll_;
  UniqueFd alarm_;
  std::optional<Seconds> simulatedTime_;
  std::uint64_t armings_ = 0;
  std::map<DeadlineKey, Clock::NotifieeConst*> deadlines_;
  std::map<unsigned, ActivitySm> activities_;
  std::uint64_t polls_ = 0;
  std::unordered_map<int, Watch> watches_;
  std::list<Ptr<ChildProcess>> children_;
};

}  // namespace Vek
