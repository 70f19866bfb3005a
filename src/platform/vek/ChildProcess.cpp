#include "platform/vek/ChildProcess.h"

#include <signal.h>
#include <spawn.h>
#include <sys/epoll.h>
#include <sys/syscall.h>
#include <sys/wait.h>

#include <cstring>

#include "platform/vek/Trace.h"

namespace Vek {
namespace {

using SignalCode = ChildSiginfo::SignalCode;

// As a shell reports them. Callers take the exit status 0 for success, so no failure may have it.
constexpr int cannotRunStatus = 127;
constexpr int signalStatusBase = 128;

class SpawnSettings {
 public:
  SpawnSettings(int input, int output, int error, int directory) {
    posix_spawn_file_actions_init(&actions_);
    if (directory != inherited) posix_spawn_file_actions_addfchdir_np(&actions_, directory);
    int standard = STDIN_FILENO;
    for (int const descriptor : {input, output, error}) {
      if (descriptor != inherited)
        posix_spawn_file_actions_adddup2(&actions_, descriptor, standard);
      ++standard;
    }
    posix_spawn_file_actions_addclosefrom_np(&actions_, standard);

    sigset_t signals;
    posix_spawnattr_init(&attributes_);
    sigfillset(&signals);
    posix_spawnattr_setsigdefault(&attributes_, &signals);
    sigemptyset(&signals);
    posix_spawnattr_setsigmask(&attributes_, &signals);
    posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  }
  SpawnSettings(SpawnSettings const&) = delete;
  SpawnSettings& operator=(SpawnSettings const&) = delete;
  ~SpawnSettings() {
    posix_spawn_file_actions_destroy(&actions_);
    posix_spawnattr_destroy(&attributes_);
  }

  // Returns 0 or the number of the error.
  int spawn(pid_t& pid, char const* const* argv) const {
    return posix_spawnp(&pid, argv[0], &actions_, &attributes_, const_cast<char* const*>(argv),
                        environ);
  }

 private:
  posix_spawn_file_actions_t actions_;
  posix_spawnattr_t attributes_;
};

// An ignored SIGCHLD, which a process can inherit, makes the kernel throw exit statuses away.
void keepExitStatuses() {
  struct sigaction action {};
  sigaction(SIGCHLD, nullptr, &action);
  if (action.sa_handler == SIG_IGN) signal(SIGCHLD, SIG_DFL);
}

// Returns 0 or the number of the error.
int start(SpawnSettings const& settings, char const* const* argv, Ptr<ChildSiginfo> const& status) {
  keepExitStatuses();
  pid_t pid = 0;
  if (int const error = settings.spawn(pid, argv)) return error;

  UniqueFd handle(static_cast<int>(syscall(SYS_pidfd_open, pid, 0)));
  if (!handle) {  // Nobody would ever hear of this child's end.
    int const error = errno;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return error;
  }
  ChildProcess::Command command;
  for (auto const* word = argv; *word; ++word) command.emplace_back(*word);
  EventLoop::global().addChild(
      make<ChildProcess>(pid, std::move(command), std::move(handle), status));
  return 0;
}

}  // namespace

Enumeration enumeration(SignalCode) {
  using enum ChildSiginfo::SignalCode;
  static constexpr Enumerator names[] = {{running, "running"},
                                         {exited, "exited"},
                                         {killed, "killed"},
                                         {dumped, "dumped"},
                                         {failedToRun, "failedToRun"}};
  return {"ChildSiginfo", "SignalCode", names};
}

Ptr<ChildSiginfo const> run(char const* const* argv, int input, int output, int error,
                            int directory) {
  auto const status = make<ChildSiginfo>(argv[0] ? argv[0] : "");
  int const failure = argv[0] ? start({input, output, error, directory}, argv, status) : EINVAL;
  if (failure) {
    VEK_TRACE(0, "cannot run '" << status->name() << "': " << std::strerror(failure));
    status->endIs(SignalCode::failedToRun, cannotRunStatus, 0);
  }
  return status;
}

void ChildProcess::await() {
  if (!std::exchange(awaited_, true)) EventLoop::global().watch(handle_.get(), EPOLLIN, *this);
}

// It is awaited anew, so that children that go on together are still heard of in order.
void ChildProcess::stalledIs(bool stalled) {
  stalled_ = stalled;
  if (std::exchange(awaited_, false)) EventLoop::global().unwatch(handle_.get());
}

void ChildProcess::handleEvents(std::uint32_t) {
  siginfo_t end{};
  bool const lost = waitid(P_PID, pid_, &end, WEXITED | WNOHANG) != 0;
  if (!lost && end.si_pid == 0) return;

  Ptr const alive(this);
  EventLoop::global().unwatch(handle_.get());
  EventLoop::global().removeChild(*this);
  if (lost) return status_->endIs(SignalCode::failedToRun, cannotRunStatus, 0);
  if (end.si_code == CLD_EXITED) return status_->endIs(SignalCode::exited, end.si_status, 0);
  status_->endIs(end.si_code == CLD_DUMPED ? SignalCode::dumped : SignalCode::killed,
                 signalStatusBase + end.si_status, end.si_status);
}

}  // namespace Vek
