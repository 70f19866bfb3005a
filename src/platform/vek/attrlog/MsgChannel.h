// Several logs may share one message channel. An adapter's entry there shows how far its peer is.
#pragma once

#include "platform/vek/Ptr.h"

namespace Vek::MsgChannel::Constrainer {

class VekEntry : public PtrInterface {
 public:
  enum class Mode { idle = 0, receiving = 1, syncModeReceived = 3 };

  Mode mode() const { return mode_; }
  void modeIs(Mode mode) { mode_ = mode; }

 private:
  Mode mode_ = Mode::idle;
};

}  // namespace Vek::MsgChannel::Constrainer
