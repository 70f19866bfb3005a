// The signals that end a run, heard through the event loop so that the host can clean up.
#pragma once

#include "platform/vek/FileDescriptor.h"

namespace Host {

// They stay blocked afterwards, so a second one cannot cut the clean-up short.
class StopSignals {
 public:
  StopSignals();
  StopSignals(StopSignals const&) = delete;
  StopSignals& operator=(StopSignals const&) = delete;

  bool received() const { return received_; }

 private:
  bool received_ = false;
  Vek::Ptr<Vek::FileDescriptor> descriptor_;
  Vek::Ptr<Vek::Observer> observer_;
};

}  // namespace Host
