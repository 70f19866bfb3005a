// A running child, which the event loop holds until it has been reaped.
#pragma once

#include <string>
#include <vector>

#include "platform/vek/ChildSiginfo.h"
#include "platform/vek/EventLoop.h"

namespace Vek {

class ChildProcess : public PtrInterface, private EventSource {
 public:
  using Command = std::vector<std::string>;

  ChildProcess(pid_t pid, Command command, UniqueFd handle, Ptr<ChildSiginfo> status)
      : pid_(pid),
        command_(std::move(command)),
        handle_(std::move(handle)),
        status_(std::move(status)) {}

  // From now on the loop reports the child's end.
  void await();

  pid_t pid() const { return pid_; }
  // The argument vector that it was started with.
  Command const& command() const { return command_; }
  bool stalled() const { return stalled_; }
  void stalledIs(bool stalled);

 private:
  void handleEvents(std::uint32_t) override;

  pid_t pid_;
  Command command_;
  UniqueFd handle_;
  Ptr<ChildSiginfo> status_;
  bool awaited_ = false;
  bool stalled_ = false;
};

}  // namespace Vek
