// The signals that end a run, heard through the event loop so that the host can clean up.
#pragma once

#include "platform/vek/FileDescriptor.h"

namespace Host {

// They stay blocked afterwards: one that comes while the host ends moves the ending on instead.
class StopSignals {
 public:
  StopSignals();
  StopSignals(StopSignals const&) = delete;
  StopSignals& operator=(StopSignals const&) = delete;

  bool received() const { return received_; }
  // SIGINT and SIGTERM, which somebody sends. SIGPIPE says only that our reader has gone, and
  // comes again with every line that we print after it.
  unsigned requests() const { return requests_; }

 private:
  void handleReadable();

  bool received_ = false;
  unsigned requests_ = 0;
  Vek::Ptr<Vek::FileDescriptor> descriptor_;
  Vek::Ptr<Vek::Observer> observer_;
};

}  // namespace Host
