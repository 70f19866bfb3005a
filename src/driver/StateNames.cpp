// The text forms of the driver's two enumerations.
#include "driver/PcieCardDriver.h"

namespace Bayward {

// The unnamed argument carries no value; its type alone picks this overload over the one for
// EjectorHandleState. Both functions pair enumerators with text in a table and return it under the
// class and enumeration names.
Vek::Enumeration enumeration(PcieCardDriver::DriverState) {
  using enum PcieCardDriver::DriverState;
  // Static, so the table outlives the call and the returned description may refer to it. The array
  // takes its size from its entries, so the compiler does not report a state left out: a new one
  // needs a line here as well as its cases in handleState and handleTimeout.
  static constexpr Vek::Enumerator names[] = {
      {unknown, "unknown"},
      {waitForStandbyDomainConfig, "waitForStandbyDomainConfig"},
      {readyToPowerOn, "readyToPowerOn"},
      {bringUp, "bringUp"},
      {waitForNoPreMainPowerDomainConfig, "waitForNoPreMainPowerDomainConfig"},
      {waitForPowerControllerInBringup, "waitForPowerControllerInBringup"},
      {waitForPowerControllerInPoweredOffByUser, "waitForPowerControllerInPoweredOffByUser"},
      {waitAfterEcbOff, "waitAfterEcbOff"},
      {waitToPowerOn, "waitToPowerOn"},
      {ecbOn, "ecbOn"},
      {waitForPointOfLoadsToPowerOn, "waitForPointOfLoadsToPowerOn"},
      {turnOnPowerController, "turnOnPowerController"},
      {enableSmbus, "enableSmbus"},
      {waitForPreMainPowerDomainConfig, "waitForPreMainPowerDomainConfig"},
      {waitForPcieAndOrdo, "waitForPcieAndOrdo"},
      {takePciePllOutOfReset, "takePciePllOutOfReset"},
      {waitForPciePllToLock, "waitForPciePllToLock"},
      {takePcieOutOfReset, "takePcieOutOfReset"},
      {setPcieSwitchConfigAsReadyToBeConfigured, "setPcieSwitchConfigAsReadyToBeConfigured"},
      {takeOrdoOutOfReset, "takeOrdoOutOfReset"},
      {runFpgaUpgrade, "runFpgaUpgrade"},
      {runFpgaReconfig, "runFpgaReconfig"},
      {runMbConfig, "runMbConfig"},
      {poweredOn, "poweredOn"},
      {poweredOffByUser, "poweredOffByUser"},
      {poweredOffReadyToBeTurnedOn, "poweredOffReadyToBeTurnedOn"},
      {aboutToBePoweredOff, "aboutToBePoweredOff"},
      {resetPcieAndPellams, "resetPcieAndPellams"},
      {powerFailed, "powerFailed"},
      {hardReset, "hardReset"},
      {tooHotToBePoweredOn, "tooHotToBePoweredOn"},
      {waitToLogPowerOutage, "waitToLogPowerOutage"},
  };
  return {"PcieCardDriver", "DriverState", names};
}

// In the order in which introspection lists them, which is not that of their values.
Vek::Enumeration enumeration(PcieCardDriver::EjectorHandleState) {
  using enum PcieCardDriver::EjectorHandleState;
  // Each entry carries its own enumerator, so moving a line changes the listing but not which text
  // belongs to which value.
  static constexpr Vek::Enumerator names[] = {
      {ejectorHandleUnknown, "ejectorHandleUnknown"},
      {ejectorHandleOpen, "ejectorHandleOpen"},
      {ejectorHandleClosed, "ejectorHandleClosed"},
  };
  return {"PcieCardDriver", "EjectorHandleState", names};
}

// Nothing is checked here: what becomes of a number that matches no state is up to
// Vek::enumInstance. The parameter is unsigned, so a negative argument arrives as a large number.
PcieCardDriver::DriverState PcieCardDriver::DriverStateInstance(unsigned number) {
  return Vek::enumInstance<DriverState>(number);
}

// Takes the text form, spelled as in the table above: "bringUp" stands for bringUp.
PcieCardDriver::DriverState PcieCardDriver::DriverStateInstance(Vek::String8 const& name) {
  return Vek::enumInstance<DriverState>(name);
}

PcieCardDriver::EjectorHandleState PcieCardDriver::EjectorHandleStateInstance(unsigned number) {
  return Vek::enumInstance<EjectorHandleState>(number);
}

PcieCardDriver::EjectorHandleState PcieCardDriver::EjectorHandleStateInstance(
    Vek::String8 const& name) {
  return Vek::enumInstance<EjectorHandleState>(name);
}

}  // namespace Bayward
