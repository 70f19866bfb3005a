// The clock. Each of its watchers carries one deadline.
#pragma once

#include <optional>

#include "platform/vek/Entity.h"
#include "platform/vek/Time.h"

namespace Vek {

class EventLoop;

// A deadline's place in the loop's queue: by time, and among equal times in the order of arming.
using DeadlineKey = std::pair<Seconds, std::uint64_t>;

class Clock : public Typed<Clock> {
 public:
  static constexpr AttributeId timeId = 258;

  class NotifieeConst : public NotifieeOf<Clock> {
   public:
    // Replaces the deadline; `never` disarms it. An onTime that has fired and still waits in the
    // activity is cancelled too, or one state's deadline would time the next state out.
    void timeMinIs(Seconds time);
    // Reads `never` once the deadline has fired.
    Seconds timeMin() const { return timeMin_; }

    // Comes once per deadline, from the event loop.
    virtual void onTime() {}

   protected:
    ~NotifieeConst() override;

   private:
    friend EventLoop;

    void listeningChanged() override;
    void dequeue();
    void fire();

    Seconds timeMin_ = never;
    std::optional<DeadlineKey> queuedAs_;
  };

  using Typed::Typed;
};

}  // namespace Vek
