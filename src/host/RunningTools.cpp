/*
 * Ends the child processes in up to three stages: wait for them to finish, send SIGTERM and wait
 * again, then send SIGKILL and wait without limit. Either of the first two waits is over when no
 * child runs, when its Alarm rings or when enough stop requests have come. The Alarm is a kernel
 * timer that the event loop watches, so it measures real time while the loop's own deadline is
 * Vek::never.
 */
#include "host/RunningTools.h"

#include <signal.h>
#include <sys/timerfd.h>

#include <algorithm>
#include <chrono>
#include <iostream>

#include "platform/vek/ChildProcess.h"

namespace Host {
namespace {

// Rings once, after that much real time.
class Alarm {
 public:
  explicit Alarm(Vek::Seconds after) : timer_(Vek::make<Vek::FileDescriptor>("alarm")) {
    timer_->descriptorIs(timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC));
    if (timer_->descriptor() < 0) Vek::throwSystemError("timerfd_create");
    using std::chrono::nanoseconds, std::chrono::seconds;
    // Rounding up keeps a tiny positive wait from becoming zero, which would disarm the timer. A
    // wait of 0.5 becomes 0 seconds and 500000000 nanoseconds.
    auto const wait = std::chrono::ceil<nanoseconds>(std::chrono::duration<Vek::Seconds>(after));
    itimerspec const setting{
        .it_interval = {},
        .it_value = {.tv_sec = wait / seconds(1), .tv_nsec = (wait % seconds(1)).count()}};
    if (timerfd_settime(timer_->descriptor(), 0, &setting, nullptr) != 0) {
      Vek::throwSystemError("timerfd_settime");
    }
    timer_->notifyOnReadableIs(true);
    observer_ = Vek::make<Vek::Observer>(timer_, [this](auto) {
      rung_ = true;
      // Nothing reads the timer, so its descriptor stays readable, and further notifications have
      // to be turned off.
      timer_->notifyOnReadableIs(false);
    });
  }

  bool rung() const { return rung_; }

 private:
  bool rung_ = false;
  Vek::Ptr<Vek::FileDescriptor> timer_;
  // Declared last and so destroyed first, before the timer and the flag that its callback uses.
  Vek::Ptr<Vek::Observer> observer_;
};

void signalChildren(int signal) {
  for (auto const& child : Vek::EventLoop::global().children()) kill(child->pid(), signal);
}

Vek::String8 describe(Sim::Chassis const& chassis, Vek::ChildProcess const& child) {
  auto const text = Vek::format("ending process %d, which still runs ", child.pid());
  if (auto const run = chassis.toolRun(child.command())) {
    return text + Vek::format("the %s step for %s's %s", run->step, run->card, run->fpga);
  }
  return text + Vek::escapeControlCharacters(child.command().front());
}

}  // namespace

void endRunningTools(Sim::Chassis const& chassis, StopSignals const& signals) {
  auto& loop = Vek::EventLoop::global();
  // The first SIGINT or SIGTERM ends the run, if it was not over already; each further one cuts a
  // wait short.
  auto requestsSpent = std::min(signals.requests(), 1u);
  // Returns whether every tool has ended.
  auto const awaitTools = [&](Vek::Seconds longest) {
    Alarm const alarm(longest);
    auto const cutShortBy = ++requestsSpent;
    loop.runUntil(Vek::never, [&] {
      return loop.runningChildren() == 0 || alarm.rung() || signals.requests() >= cutShortBy;
    });
    return loop.runningChildren() == 0;
  };

  if (awaitTools(toolGrace)) return;
  for (auto const& child : loop.children()) {
    std::cerr << "bayward-host: " << describe(chassis, *child) << std::endl;
  }
  signalChildren(SIGTERM);
  if (awaitTools(toolTermination)) return;
  signalChildren(SIGKILL);
  // No alarm is needed here, since a process can neither catch nor ignore SIGKILL.
  loop.runUntil(Vek::never, [&] { return loop.runningChildren() == 0; });
}

}  // namespace Host
