// Stops a new card in one state of its power sequence, by withholding the answer that it waits for.
#pragma once

#include "support/AgentTest.h"

namespace Testing {

// Of two rails it holds the second, which leaves the first for a test's own fault.
inline Sim::Card& parkIn(AgentSandbox& test, DriverState state,
                         Sim::CardMakeup const& makeup = {}) {
  using enum Bayward::PcieCardDriver::DriverState;
  auto& card = test.insert(makeup);
  switch (state) {
    case waitForStandbyDomainConfig: card.hold(Signal::ready, false); break;
    case waitForNoPreMainPowerDomainConfig: card.hold(Signal::pcieReady, true); break;
    case waitForPowerControllerInPoweredOffByUser:
      test.chassis.requestPowerOff(firstCard);
      [[fallthrough]];
    case waitForPowerControllerInBringup:
      card.hold({Signal::controller, 1}, ControllerState::changing);
      break;
    case waitAfterEcbOff: card.hold(Signal::ecbOn2, true); break;
    case ecbOn: card.hold(Signal::ecbOn2, false); break;
    case waitForPointOfLoadsToPowerOn:
      card.hold({Signal::pointOfLoad, 1}, ControllerState::changing);
      break;
    case turnOnPowerController: card.hold({Signal::controller, 1}, ControllerState::off); break;
    case enableSmbus: card.hold(Signal::smbusEnable, Hardware::Gpio::notRead); break;
    case waitForPreMainPowerDomainConfig: card.hold(Signal::pcieReady, false); break;
    case takePciePllOutOfReset: card.hold(Signal::clkReset, true); break;
    case takePcieOutOfReset: card.hold(Signal::pcieReset, true); break;
    case setPcieSwitchConfigAsReadyToBeConfigured: card.hold(Signal::inService, false); break;
    case takeOrdoOutOfReset: card.hold(Signal::fpgaReset, true); break;
    case poweredOffReadyToBeTurnedOn: test.chassis.requestPowerOff(firstCard); break;
    default: break;
  }
  EXPECT_TRUE(test.runUntil(state));
  test.settle();
  return card;
}

}  // namespace Testing
