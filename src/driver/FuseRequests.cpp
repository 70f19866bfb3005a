// Requests from the rest of the switch, through the software fuse. A power-off request holds for as
// long as it stands; a power-cycle request is served once, and only if it is newer than the card's
// last change of state.
#include "agent/LogCatalogue.h"
#include "agent/Trace.h"
#include "driver/PcieCardDriver.h"

namespace Bayward {

// Turns the software fuse's notices into changes of the driver's state. PowerFuseReactor hands
// each notice to the matching driver method, which drops a key that is not its own card's name and
// then judges by state_. With power disabled the driver goes to aboutToBePoweredOff, where
// handlePowerOffReady later takes it on to poweredOffByUser; with power enabled again, or on a
// fresh cycle request, it goes to bringUp. The state is set last, because its entry action runs
// inside that call.
void PcieCardDriver::handlePowerOffRequested(Vek::String8 const& key) {
  if (key != name() || state_ <= waitForStandbyDomainConfig || !allEcbPinsPresent()) return;
  bool const enabled = powerEnabled();
  CARD_TRACE(5, "CardDriver handlePowerOffRequested(" << enabled << ") " << powerOffReason());

  if (enabled) {
    // A card that is still on its way down gets there first, and then asks again.
    if (state_ == readyToPowerOn || state_ == poweredOffReadyToBeTurnedOn ||
        state_ == powerFailed) {
      disarmAndSetState(bringUp);
    }
    return;
  }

  switch (state_) {
    case waitForPowerControllerInPoweredOffByUser:
    case poweredOffByUser:
    case poweredOffReadyToBeTurnedOn:
    case aboutToBePoweredOff:
    case powerFailed:
      CARD_TRACE(5, "Already powering/powered off.");
      // Without a known bridge, nothing on the way up would open the port again.
      if (cardPoweredOnce_ && !supeDownstreamBrConfig_ && pcieSwitchConfig_) {
        CARD_TRACE(4, "Enabling manually disabled downstream port");
        resetStuckDownstreamSupePort();
      }
      return;
    default:
      deadlineIs(Vek::never);
      // Logged before the state changes, since the test needs the old state. A card stopped
      // halfway through its bring-up leaves no such message.
      if (state_ == poweredOn) logCard(logCatalogue.HARDWARE_CARD_POWERED_OFF);
      doSetState(aboutToBePoweredOff);
  }
}

void PcieCardDriver::handlePowerOffReady(Vek::String8 const& key) {
  if (key != name() || state_ != aboutToBePoweredOff || !powerFuse_) return;
  auto const ready = powerFuse()->powerOffReady(key);
  // notNeeded counts as consent too; on any other answer the card keeps its power and waits for
  // the next notice.
  if (ready != Power::PowerOffReady::notNeeded && ready != Power::PowerOffReady::ready) return;

  CARD_TRACE(1, "handlePowerOffReady: " << name() << " ready to power off controllers");
  disarmAndSetState(poweredOffByUser);
}

void PcieCardDriver::handlePowerCycleRequested(Vek::String8 const& key) {
  if (key != name()) return;
  if (!acceptsPowerCycle()) {
    CARD_TRACE(5,
               "CardDriver handlePowerCycleRequested ignored because driver state is " << state_);
    return;
  }
  if (!powerEnabled() || !powerFuse_) return;

  auto const requested = powerFuse()->powerCycleRequested(key);
  auto const lastChange = status_->lastCardStateChangeTime();
  // Both bounds are strict. With the last change at 100, a request at 120 is served, one at 100 is
  // stale, and Vek::never stands for no request.
  bool const fresh = lastChange < requested && requested < Vek::never;
  if (!fresh) {
    CARD_TRACE(5, "CardDriver handlePowerCycleRequested at "
                      << requested << ", last card state change time is " << lastChange);
    return;
  }
  CARD_TRACE(5, "CardDriver handlePowerCycleRequested at " << requested);
  disarmAndSetState(bringUp);
}

void PowerFuseReactor::onPowerOffRequested(Vek::String8 const& key) {
  deferOrReact(Watched::powerOffRequestedId, powerOff_, key,
               &PcieCardDriver::handlePowerOffRequested);
}

// Without a key there is nothing to filter, so the driver asks about its own name.
void PowerFuseReactor::onPowerOffRequested() {
  react([](PcieCardDriver& driver) { driver.handlePowerOffRequested(); });
}

void PowerFuseReactor::onPowerOffReady(Vek::String8 const& key) {
  deferOrReact(Watched::powerOffReadyId, powerOffReady_, key, &PcieCardDriver::handlePowerOffReady);
}

void PowerFuseReactor::onPowerCycleRequested(Vek::String8 const& key) {
  deferOrReact(Watched::powerCycleRequestedId, powerCycle_, key,
               &PcieCardDriver::handlePowerCycleRequested);
}

void PowerFuseReactor::onPowerCycleRequested() {
  react([](PcieCardDriver& driver) { driver.handlePowerCycleRequested(); });
}

void PowerFuseReactor::handleNotification(Vek::ActivityConfig* activity) {
  using Self = PowerFuseReactor;
  // Each hook ties a watched attribute to its deferred keys and to the keyed and keyless forms of
  // its reaction.
  replay(activity,
         hook<Self>(Watched::powerOffRequestedId, powerOff_, &Self::onPowerOffRequested,
                    &Self::onPowerOffRequested),
         hook<Self>(Watched::powerOffReadyId, powerOffReady_, &Self::onPowerOffReady,
                    &Self::onPowerOffReady),
         hook<Self>(Watched::powerCycleRequestedId, powerCycle_, &Self::onPowerCycleRequested,
                    &Self::onPowerCycleRequested));
}

// A new fuse may already hold requests, so both are read at once. Power-off goes first: a standing
// one moves a powered-on card out of the states that accept a cycle.
void PowerFuseReactor::handleNewNotifier() {
  onPowerOffRequested();
  onPowerCycleRequested();
}

}  // namespace Bayward
