// The ejector handle. Opening it announces that the card is about to be pulled, so the card is shut
// down while there is still time to do that without dropping packets.
#include "agent/LogCatalogue.h"
#include "agent/Trace.h"
#include "driver/PcieCardDriver.h"

namespace Bayward {

void PcieCardDriver::handleEjectorClosed() {
  auto const pin = ejectorClosedPinStatus();
  if (!pin) {
    CARD_TRACE(1, "handleEjectorClosed without an ejector pin");
    return;
  }
  CARD_TRACE(1, "handleEjectorClosed " << pin->value());
  if (pin->label() != "EjectorClosed") return;

  switch (pin->value()) {
    case Hardware::Gpio::low: handleEjectorOpened(); return ejectorStateIs(ejectorHandleOpen);
    case Hardware::Gpio::high:
      // Every time: the request may be that of an earlier card in this slot.
      CARD_TRACE(1, "ejector handle closed. Removing ejector power off request");
      if (powerFuseEjector_) powerFuseEjector_->powerOffRequestedDel(name());
      if (ejectorState_ == ejectorHandleOpen)
        Vek::log(logCatalogue.HARDWARE_CARD_EJECTOR_CLOSED, name());
      return ejectorStateIs(ejectorHandleClosed);
    case Hardware::Gpio::notRead: CARD_TRACE(1, "ejector handle state unknown");
  }
}

// A handle that was never seen closed belongs to a card on its way in, not out.
// A part of handleEjectorClosed, which speaks in its name.
void PcieCardDriver::handleEjectorOpened() {
  CARD_TRACE_IN("handleEjectorClosed", 1, "handleEjectorClosed Ejector handle is open");
  if (ejectorState_ == ejectorHandleUnknown) {
    Vek::log(logCatalogue.HARDWARE_CARD_EJECTOR_OPEN_AFTER_INSERTION, name());
    CARD_TRACE_IN("handleEjectorClosed", 1, "handleEjectorClosed Please close handle");
  } else if (ejectorState_ == ejectorHandleClosed) {
    Vek::log(logCatalogue.HARDWARE_CARD_EJECTOR_OPEN_SHUTDOWN, name());
    CARD_TRACE_IN("handleEjectorClosed", 1, "handleEjectorClosed Powering off fabric");
    if (powerFuseEjector_) powerFuseEjector_->powerOffRequestedIs(name(), "ejector open");
  }
}

}  // namespace Bayward
