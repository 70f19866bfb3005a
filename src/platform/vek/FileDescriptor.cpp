/*
 * Ties an owned descriptor to the global event loop. A new descriptor, a change in the wanted
 * events and a change in the watcher list all end in updateLoop(), which watches or unwatches it.
 * The loop reports readiness through handleEvents(), which calls the matching hooks.
 */
#include "platform/vek/FileDescriptor.h"

#include <fcntl.h>
#include <sys/epoll.h>

namespace Vek {

FileDescriptor::~FileDescriptor() { EventLoop::global().unwatch(descriptor()); }

void FileDescriptor::descriptorIs(int descriptor) {
  // Taking the same number again must do nothing, since replacing it would close the descriptor
  // just handed over.
  if (descriptor == descriptor_.get()) return;
  // The loop must let go before the assignment closes the old descriptor, whose number the system
  // may then reuse.
  EventLoop::global().unwatch(descriptor_.get());
  descriptor_ = UniqueFd(descriptor);
  if (descriptor_) fcntl(descriptor, F_SETFD, FD_CLOEXEC);
  updateLoop();
}

void FileDescriptor::nonBlockingIs(bool on) {
  if (!descriptor_) return;
  int const flags = fcntl(descriptor(), F_GETFL);
  fcntl(descriptor(), F_SETFL, on ? flags | O_NONBLOCK : flags & ~O_NONBLOCK);
}

void FileDescriptor::notifyOnReadableIs(bool on) { wantedIs(EPOLLIN, on); }
void FileDescriptor::notifyOnWritableIs(bool on) { wantedIs(EPOLLOUT, on); }
void FileDescriptor::notifyOnExceptionIs(bool on) { wantedIs(EPOLLPRI, on); }

void FileDescriptor::wantedIs(std::uint32_t epollEvent, bool on) {
  auto const wanted = on ? wanted_ | epollEvent : wanted_ & ~epollEvent;
  if (std::exchange(wanted_, wanted) != wanted) updateLoop();
}

void FileDescriptor::watchersChanged() const { const_cast<FileDescriptor*>(this)->updateLoop(); }

// With nobody to drain it, a ready descriptor would keep the loop spinning.
void FileDescriptor::updateLoop() {
  if (descriptor_ && wanted_ && !watchers().empty()) {
    EventLoop::global().watch(descriptor(), wanted_, *this);
  } else {
    EventLoop::global().unwatch(descriptor());
  }
}

void FileDescriptor::handleEvents(std::uint32_t epollEvents) {
  Ptr const alive(this);
  // The watcher learns what is wrong with a broken descriptor by using it.
  if (epollEvents & (EPOLLHUP | EPOLLERR)) epollEvents |= wanted_;
  // The wanted events are read afresh before each hook, so one hook can cancel a later one in the
  // same round.
  if (epollEvents & wanted_ & EPOLLIN) notify(readableCountId, &NotifieeConst::onReadableCount);
  if (epollEvents & wanted_ & EPOLLOUT) notify(writableCountId, &NotifieeConst::onWritableCount);
  if (epollEvents & wanted_ & EPOLLPRI) notify(exceptionCountId, &NotifieeConst::onExceptionCount);
}

}  // namespace Vek
