#include "platform/vek/Clock.h"

#include "platform/vek/Activity.h"
#include "platform/vek/EventLoop.h"

namespace Vek {

Clock::NotifieeConst::~NotifieeConst() { dequeue(); }

void Clock::NotifieeConst::timeMinIs(Seconds time) {
  dequeue();
  pendingAttributeIs(noAttribute);
  timeMin_ = time;
  listeningChanged();
}

// A deadline that passes while its watcher is switched off fires when it is switched on again.
void Clock::NotifieeConst::listeningChanged() {
  if (!listening()) return dequeue();
  if (!queuedAs_ && timeMin_ < never) queuedAs_ = EventLoop::global().arm(timeMin_, *this);
}

void Clock::NotifieeConst::dequeue() {
  if (queuedAs_) EventLoop::global().disarm(*queuedAs_);
  queuedAs_.reset();
}

void Clock::NotifieeConst::fire() {
  dequeue();
  timeMin_ = never;
  runHook(*this, timeId, [this] { onTime(); });
}

}  // namespace Vek
