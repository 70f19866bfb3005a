/*
 * Blocks three signals and reads them from a signalfd instead, so that they arrive as events of
 * the loop and are counted there.
 */
#include "host/StopSignals.h"

#include <signal.h>
#include <sys/signalfd.h>

namespace Host {

StopSignals::StopSignals() : descriptor_(Vek::make<Vek::FileDescriptor>("signals")) {
  sigset_t signals;
  sigemptyset(&signals);
  // SIGPIPE: whoever read our output has gone.
  for (int const signal : {SIGINT, SIGTERM, SIGPIPE}) sigaddset(&signals, signal);
  // Unblocked, a signal would still take its default action and end the process.
  sigprocmask(SIG_BLOCK, &signals, nullptr);

  int const descriptor = signalfd(Vek::noDescriptor, &signals, SFD_CLOEXEC | SFD_NONBLOCK);
  if (descriptor < 0) Vek::throwSystemError("signalfd");
  descriptor_->descriptorIs(descriptor);
  descriptor_->notifyOnReadableIs(true);
  observer_ = Vek::make<Vek::Observer>(descriptor_, [this](auto) { handleReadable(); });
}

void StopSignals::handleReadable() {
  signalfd_siginfo signal{};
  // The descriptor does not block, so read fails once the pending signals are drained, which ends
  // the loop.
  while (read(descriptor_->descriptor(), &signal, sizeof signal) == sizeof signal) {
    received_ = true;
    if (signal.ssi_signo != SIGPIPE) ++requests_;
  }
}

}  // namespace Host
