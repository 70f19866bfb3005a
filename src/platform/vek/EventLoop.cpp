#include "platform/vek/EventLoop.h"

#include <sys/epoll.h>
#include <sys/timerfd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>

#include "platform/vek/ChildProcess.h"

namespace Vek {
namespace {

// Not zero, which callers take for "no time was ever recorded".
constexpr Seconds startOfSimulatedTime = 1000.0;
constexpr Seconds longestSleep = 365 * 24 * 3600.0;
constexpr int eventsPerTurn = 64;

// Time-outs of epoll_wait, in milliseconds: until a descriptor is ready, or not at all.
constexpr int untilReady = -1;
constexpr int noWait = 0;

Seconds realTime() {
  return std::chrono::duration<Seconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

Seconds now() { return EventLoop::global().now(); }

EventLoop& EventLoop::global() {
  static auto& loop = *new EventLoop;  // Static objects may still disarm and unwatch at exit.
  return loop;
}

EventLoop::EventLoop()
    : epoll_(epoll_create1(EPOLL_CLOEXEC)), alarm_(timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC)) {
  // The alarm only ends the sleep. Being edge-triggered, it need not even be read.
  epoll_event event{.events = EPOLLIN | EPOLLET, .data = {.fd = alarm_.get()}};
  if (epoll_ctl(epoll_.get(), EPOLL_CTL_ADD, alarm_.get(), &event) != 0) {
    throwSystemError("starting the event loop");
  }
}

Seconds EventLoop::now() const { return simulatedTime_ ? *simulatedTime_ : realTime(); }

void EventLoop::simulatedTimeIs(bool on) {
  simulatedTime_ = on ? std::optional(startOfSimulatedTime) : std::nullopt;
  if (!on) awaitChildren();
}

bool EventLoop::runUntil(Seconds limit, std::function<bool()> const& done) {
  while (!done || !done()) {
    bool const busy = turn(Wait::no);
    // Simulated time waits for the work of its last moment; real time cannot.
    if (now() >= limit && !(busy && simulatedTime_)) return done && done();
    if (!busy) waitUntil(std::min(limit, nextDeadline()));
  }
  return true;
}

void EventLoop::step(Seconds duration) {
  auto const limit = simulatedTime_.value() + duration;
  for (;;) {
    awaitChildren();
    if (turn(Wait::no)) continue;
    if (now() >= limit) return;
    simulatedTime_ = std::min(limit, nextDeadline());
  }
}

void EventLoop::waitUntil(Seconds time) {
  if (!simulatedTime_) {
    setAlarm(time);
  } else if (auto* const child = oldestBusyChild()) {
    // Children end in any order. Hearing of the oldest first keeps a run repeatable.
    child->await();
  } else if (time < never) {
    simulatedTime_ = time;
    return;
  }
  turn(Wait::yes);
}

void EventLoop::awaitChildren() {
  for (auto const& child : children_) child->await();
}

void EventLoop::setAlarm(Seconds time) {
  itimerspec setting{};
  if (time < never) {
    using std::chrono::nanoseconds, std::chrono::seconds;
    auto const wake = std::chrono::ceil<nanoseconds>(
        std::chrono::duration<Seconds>(std::clamp(time, realTime(), realTime() + longestSleep)));
    setting.it_value = {.tv_sec = wake / seconds(1), .tv_nsec = (wake % seconds(1)).count()};
  }
  if (timerfd_settime(alarm_.get(), TFD_TIMER_ABSTIME, &setting, nullptr) != 0) {
    throwSystemError("timerfd_settime");
  }
}

Seconds EventLoop::nextDeadline() const {
  return deadlines_.empty() ? never : deadlines_.begin()->first.first;
}

bool EventLoop::turn(Wait wait) {
  bool busy = serveDescriptors(wait);
  busy |= serveDeadlines();
  for (auto& [priority, activity] : activities_) busy |= activity.run();
  return busy;
}

bool EventLoop::serveDescriptors(Wait wait) {
  std::array<epoll_event, eventsPerTurn> events;
  int const count = epoll_wait(epoll_.get(), events.data(), events.size(),
                               wait == Wait::yes ? untilReady : noWait);
  if (count < 0 && errno != EINTR) throwSystemError("epoll_wait");

  // A handler may close the descriptor of a later event, and its number may even be in use again.
  auto const poll = ++polls_;
  for (int i = 0; i < count; ++i) {
    auto const found = watches_.find(events[i].data.fd);
    if (found == watches_.end() || found->second.afterPoll >= poll) continue;
    found->second.source->handleEvents(events[i].events);
  }
  return count > 0;
}

// A deadline that a handler arms waits for the next turn, even if it is due at once, and does not
// hold up those behind it.
bool EventLoop::serveDeadlines() {
  if (deadlines_.empty()) return false;
  auto const time = now();
  auto const armedBefore = armings_;
  bool const due = nextDeadline() <= time;
  for (auto next = deadlines_.begin(); next != deadlines_.end() && next->first.first <= time;) {
    auto const [key, watcher] = *next;
    if (key.second < armedBefore) watcher->fire();
    next = deadlines_.upper_bound(key);
  }
  return due;
}

DeadlineKey EventLoop::arm(Seconds time, Clock::NotifieeConst& watcher) {
  return deadlines_.emplace(DeadlineKey(time, armings_++), &watcher).first->first;
}

void EventLoop::watch(int descriptor, std::uint32_t epollEvents, EventSource& source) {
  epoll_event event{.events = epollEvents, .data = {.fd = descriptor}};
  int const operation = watches_.contains(descriptor) ? EPOLL_CTL_MOD : EPOLL_CTL_ADD;
  if (epoll_ctl(epoll_.get(), operation, descriptor, &event) != 0) throwSystemError("epoll_ctl");
  watches_.try_emplace(descriptor, Watch{&source, polls_});
}

void EventLoop::unwatch(int descriptor) {
  if (watches_.erase(descriptor)) epoll_ctl(epoll_.get(), EPOLL_CTL_DEL, descriptor, nullptr);
}

void EventLoop::addChild(Ptr<ChildProcess> const& child) {
  children_.push_back(child);
  if (!simulatedTime_) child->await();
}

void EventLoop::childStalledIs(pid_t pid, bool stalled) {
  if (!simulatedTime_) return;
  for (auto const& child : children_) {
    if (child->pid() == pid) child->stalledIs(stalled);
  }
}

ChildProcess* EventLoop::oldestBusyChild() const {
  auto const child = std::ranges::find(children_, false, &ChildProcess::stalled);
  return child == children_.end() ? nullptr : child->get();
}

void EventLoop::removeChild(ChildProcess& child) { children_.remove(Ptr(&child)); }

}  // namespace Vek
