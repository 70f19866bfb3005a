// A running child, which the event loop holds until it has been reaped.
#pragma once

#include "platform/vek/ChildSiginfo.h"
#include "platform/vek/EventLoop.h"

namespace Vek {

class ChildProcess : public PtrInterface, private EventSource {
 public:
  ChildProcess(pid_t pid, UniqueFd handle, Ptr<ChildSiginfo> status)
      : pid_(pid), handle_(std::move(handle)), status_(std::move(status)) {}

  // From now on the loop reports the child's end.
  void await();

  pid_t pid() const { return pid_; }
  bool stalled() const { return stalled_; }
  void stalledIs(bool stalled);

 private:
  void handleEvents(std::uint32_t) override;

  pid_t pid_;
  UniqueFd handle_;
  Ptr<ChildSiginfo> status_;
  bool awaited_ = false;
  bool stalled_ = false;
};

}  // namespace Vek
