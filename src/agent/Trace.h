// The trace facility "Card". Its levels:
//   0 start-up milestones          3 state changes, points of load   8 function entry
//   1 cards, the ejector, errors   4 state entries, notable steps
//   2 time-outs                    5 details
#pragma once

#include "platform/vek/Trace.h"

namespace Bayward {

inline Vek::TraceHandle& _defaultTraceHandle() {
  static Vek::TraceHandle handle("Card", false);
  return handle;
}

}  // namespace Bayward

// A line that begins with the name of the object that writes it.
#define CARD_TRACE(level, text) CARD_TRACE_IN(__func__, level, text)

// For a helper that speaks in the name of the operation that it serves.
#define CARD_TRACE_IN(operation, level, text) VEK_TRACE_IN(operation, level, name() << ' ' << text)

// The entry action of a driver state is a part of `handleState`, and speaks in its name.
#define ENTRY_TRACE(level, text) CARD_TRACE_IN("handleState", level, text)
