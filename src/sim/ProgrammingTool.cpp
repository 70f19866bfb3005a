/*
 * Steers the tool's child processes through files named after each step. Marker files make a step
 * fail or die, and a FIFO makes it hang. A hanging tool sends its process id through the FIFO, and
 * the handler marks that child as stalled in the event loop until release removes the FIFO and
 * lifts the mark.
 */
#include "sim/ProgrammingTool.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

#include "sim/tool/Protocol.h"

namespace Sim {
namespace {

void fileExistsIs(std::string const& path, bool exists) {
  if (exists) {
    std::ofstream{path};
  } else {
    std::filesystem::remove(path);
  }
}

}  // namespace

std::filesystem::path programDirectory() {
  return std::filesystem::read_symlink("/proc/self/exe").parent_path();
}

void putToolOnPath() {
  auto const first = programDirectory().string() + ':';
  char const* const current = std::getenv("PATH");
  std::string const path = current && *current ? current : "/usr/bin:/bin";
  // Skipped when the directory already comes first, so that making another chassis does not
  // lengthen PATH.
  if (!path.starts_with(first)) setenv("PATH", (first + path).c_str(), true);
}

ToolStep::ToolStep(std::filesystem::path const& directory, char const* step)
    : stem_(directory / step) {}

void ToolStep::behaviourIs(ToolBehaviour behaviour) {
  fileExistsIs(file(Protocol::fails), behaviour == ToolBehaviour::fails);
  fileExistsIs(file(Protocol::dies), behaviour == ToolBehaviour::dies);
  behaviour == ToolBehaviour::hangs ? startHanging() : release();
}

void ToolStep::startHanging() {
  // The FIFO already exists then, and mkfifo would fail on it.
  if (fifo_) return;
  auto const path = file(Protocol::hangs);
  if (mkfifo(path.c_str(), S_IRUSR | S_IWUSR) != 0) Vek::throwSystemError("mkfifo");
  // Open for writing too, so that the FIFO does not read as ended when a tool closes its end.
  Vek::UniqueFd descriptor(open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC));
  if (!descriptor) Vek::throwSystemError("open");

  fifo_ = Vek::make<Vek::FileDescriptor>(path);
  fifo_->descriptorIs(descriptor.release());
  fifo_->notifyOnReadableIs(true);
  fifoObserver_ = Vek::make<Vek::Observer>(fifo_, [this](auto) { handleHangingTool(); });
}

void ToolStep::handleHangingTool() {
  pid_t tool = 0;
  // The id comes as a raw pid_t, and a shorter read is ignored.
  if (read(fifo_->descriptor(), &tool, sizeof tool) != sizeof tool) return;
  hanging_.push_back(tool);
  Vek::EventLoop::global().childStalledIs(tool, true);
}

void ToolStep::release() {
  if (!fifo_) return;
  // The path is taken from fifo_, so this comes before fifo_ is dropped.
  unlink(fifo_->name().c_str());
  fifoObserver_ = nullptr;
  fifo_ = nullptr;
  for (auto const tool : std::exchange(hanging_, {})) {
    Vek::EventLoop::global().childStalledIs(tool, false);
  }
}

}  // namespace Sim
