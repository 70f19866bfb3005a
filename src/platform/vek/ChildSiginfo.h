// Starting a child process, and the entity that tells how it ended.
#pragma once

#include "platform/vek/Entity.h"
#include "platform/vek/Enumeration.h"

namespace Vek {

class ChildSiginfo : public Typed<ChildSiginfo> {
 public:
  enum class SignalCode : std::uint32_t {
    running = 0,
    exited = 1,
    killed = 2,
    dumped = 3,
    failedToRun = 4,
  };

  static constexpr AttributeId signalCodeId = 260;

  class NotifieeConst : public NotifieeOf<ChildSiginfo> {
   public:
    virtual void onSignalCode() {}
  };

  using Typed::Typed;

  SignalCode signalCode() const { return signalCode_; }
  // Never 0 for a child that could not start or was ended by a signal.
  int exitStatus() const { return exitStatus_; }
  int exitSignal() const { return exitSignal_; }

  void endIs(SignalCode code, int exitStatus, int exitSignal) {
    exitStatus_ = exitStatus;
    exitSignal_ = exitSignal;
    update(signalCode_, code, signalCodeId, &NotifieeConst::onSignalCode);
  }

 private:
  SignalCode signalCode_ = SignalCode::running;
  int exitStatus_ = 0;
  int exitSignal_ = 0;
};

Enumeration enumeration(ChildSiginfo::SignalCode);

inline constexpr int inherited = -1;

// Starts argv[0], searched in PATH, without a shell and with default signal handling. The child
// gets the three given descriptors as its standard ones and no others, and starts in the directory
// that the fourth names. It is reaped whether or not the result is kept. A program that cannot be
// started has ended already, as `failedToRun`.
Ptr<ChildSiginfo const> run(char const* const* argv, int input, int output, int error,
                            int directory);

}  // namespace Vek
