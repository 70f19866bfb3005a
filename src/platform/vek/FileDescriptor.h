// An operating-system descriptor on the event loop. Its watchers hear of it again in every turn
// for as long as it is ready, so they may take a little at a time.
#pragma once

#include "platform/vek/EventLoop.h"

namespace Vek {

class FileDescriptor : public Typed<FileDescriptor>, private EventSource {
 public:
  static constexpr AttributeId readableCountId = 260;
  static constexpr AttributeId writableCountId = 261;
  static constexpr AttributeId exceptionCountId = 262;

  class NotifieeConst : public NotifieeOf<FileDescriptor> {
   public:
    virtual void onReadableCount() {}
    virtual void onWritableCount() {}
    virtual void onExceptionCount() {}
  };
  using Notifiee = WritingNotifiee<FileDescriptor>;

  using Typed::Typed;

  // Takes the descriptor over, keeps it from child processes, and closes the one held before.
  int descriptor() const { return descriptor_.get(); }
  void descriptorIs(int descriptor);

  void nonBlockingIs(bool on);
  void notifyOnReadableIs(bool on);
  void notifyOnWritableIs(bool on);
  void notifyOnExceptionIs(bool on);

 protected:
  ~FileDescriptor() override;

 private:
  void wantedIs(std::uint32_t epollEvent, bool on);
  void watchersChanged() const override;
  void updateLoop();
  void handleEvents(std::uint32_t epollEvents) override;

  UniqueFd descriptor_;
  std::uint32_t wanted_ = 0;
};

}  // namespace Vek
