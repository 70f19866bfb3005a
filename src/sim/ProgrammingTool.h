// The chassis's hold on the programming tool, which the agent starts as a child process.
#pragma once

#include <filesystem>
#include <vector>

#include "platform/vek/FileDescriptor.h"

namespace Sim {

// The tool lives there under both its names.
std::filesystem::path programDirectory();

// The agent starts the SPI flash writer by its bare name, and would split a path at its blanks.
void putToolOnPath();

enum class ToolBehaviour { succeeds, fails, dies, hangs };

// One step of the tool for one FPGA. Simulated time goes on while a tool hangs.
class ToolStep {
 public:
  ToolStep(std::filesystem::path const& directory, char const* step);
  ToolStep(ToolStep const&) = delete;
  ToolStep& operator=(ToolStep const&) = delete;
  ~ToolStep() { release(); }

  // Anything but `hangs` also lets the tools that hang go on, to end in that way.
  void behaviourIs(ToolBehaviour behaviour);
  // Ends the hanging: the tools that hang go on, to succeed.
  void release();
  std::size_t hanging() const { return hanging_.size(); }

 private:
  std::string file(char const* suffix) const { return stem_ + suffix; }
  void startHanging();
  void handleHangingTool();

  std::string stem_;
  Vek::Ptr<Vek::FileDescriptor> fifo_;
  Vek::Ptr<Vek::Observer> fifoObserver_;
  std::vector<pid_t> hanging_;
};

}  // namespace Sim
