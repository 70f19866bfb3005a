/*
 * Starts a program with fork and exec, and gathers what it prints through two pipes. The reading
 * is done in readSome(), which waits for either pipe and adds to `output` or `errors`; await() and
 * awaitEnd() repeat it until they have what they need. `pid_` is non-zero while the child is still
 * to be reaped, by awaitEnd() or else by the destructor.
 */
#include "system/HostProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>

#include "platform/vek/Exception.h"

namespace Testing {
namespace {

// Output on either pipe starts this time anew, so it limits a silence and not the whole run.
constexpr int longestSilenceMs = 60'000;

// Returns the end for writing.
Vek::UniqueFd openPipe(Vek::UniqueFd& readEnd) {
  int ends[2];
  // The flag closes these descriptors at exec. The copies that dup2 makes do not have it, so the
  // program keeps just its standard output and errors.
  if (pipe2(ends, O_CLOEXEC) != 0) Vek::throwSystemError("pipe2");
  readEnd = Vek::UniqueFd(ends[0]);
  return Vek::UniqueFd(ends[1]);
}

void readInto(std::string& text, Vek::UniqueFd& pipe) {
  char buffer[4096];
  auto const count = read(pipe.get(), buffer, sizeof buffer);
  if (count > 0) {
    text.append(buffer, count);
  } else {
    pipe = Vek::UniqueFd();
  }
}

}  // namespace

HostProcess::HostProcess(std::vector<std::string> const& command) {
  std::vector<char*> argv;
  for (auto const& word : command) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  auto const out = openPipe(outputPipe_);
  auto const error = openPipe(errorPipe_);

  pid_ = fork();
  if (pid_ < 0) Vek::throwSystemError("fork");
  // The parent's ends for writing close on this return. If they stayed open, reading would not
  // come to an end when the host does.
  if (pid_ > 0) return;
  prctl(PR_SET_PDEATHSIG, SIGKILL);  // A test that crashes leaves no host running.
  dup2(out.get(), STDOUT_FILENO);
  dup2(error.get(), STDERR_FILENO);
  execvp(argv[0], argv.data());
  // Reached when exec fails. The child must not return into the test, and awaitEnd() then gives
  // -SIGABRT.
  abort();
}

HostProcess::~HostProcess() {
  if (!pid_) return;
  signal(SIGKILL);
  waitpid(pid_, nullptr, 0);
}

bool HostProcess::await(std::string const& stream, std::string const& text) {
  while (stream.find(text) == std::string::npos) {
    if (!readSome()) return false;
  }
  return true;
}

void HostProcess::signal(int number) const {
  if (pid_) kill(pid_, number);
}

int HostProcess::awaitEnd() {
  while (readSome()) continue;
  // A pipe that is still open means that reading gave up on a silent host, and waitpid could then
  // block for good. The error pipe is asked because stopReading() may have closed the other.
  if (errorPipe_) signal(SIGKILL);
  int status = 0;
  // Clearing `pid_` keeps the destructor from signalling a process id that has been reaped and may
  // be in use again.
  waitpid(std::exchange(pid_, 0), &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

bool HostProcess::readSome() {
  pollfd pipes[] = {{outputPipe_.get(), POLLIN, 0}, {errorPipe_.get(), POLLIN, 0}};
  if (!errorPipe_ && !outputPipe_) return false;
  if (poll(pipes, std::size(pipes), longestSilenceMs) <= 0) return false;
  if (pipes[0].revents) readInto(output, outputPipe_);
  if (pipes[1].revents) readInto(errors, errorPipe_);
  return true;
}

}  // namespace Testing
