// Hardware takes a moment to answer, so everything simulated acts from one of these.
#pragma once

#include "platform/vek/Activity.h"

namespace Sim {

inline constexpr Vek::Seconds hardwareDelay = 0.002;

class Timer : public Vek::Clock::NotifieeConst {
 public:
  Timer(Vek::Seconds delay, std::function<void()> action)
      : delay_(delay), action_(std::move(action)) {
    NotifieeOf::notifierIs(Vek::activityManager()->clock());
    isRegisteredNotifieeIs(true);
  }

  // A timer that is running keeps its deadline.
  void start() {
    if (timeMin() == Vek::never) timeMinIs(Vek::now() + delay_);
  }
  void stop() { timeMinIs(Vek::never); }

 private:
  void onTime() override { action_(); }

  Vek::Seconds delay_;
  std::function<void()> action_;
};

}  // namespace Sim
