/*
 * Gives each Signal its text name, in the form that the Vek enumeration support takes.
 */
#include "sim/Input.h"

namespace Sim {

// The argument's value is not used: its type alone selects this overload, and one table serves
// every Signal.
Vek::Enumeration enumeration(Signal) {
  using enum Signal;
  // Each entry pairs a value with its name, so the names stay right when the enum shifts. If a
  // signal were put in ahead of ready, its value would go from 16 to 17 and it would still be
  // called ready. A new Signal needs an entry here, as nothing in this function notices a gap.
  // Static storage keeps the table alive after the return, whatever the result holds of it.
  static constexpr Vek::Enumerator names[] = {{powerGood, "powerGood"},
                                              {tempAlert, "tempAlert"},
                                              {clkReset, "clkReset"},
                                              {fpgaReset, "fpgaReset"},
                                              {ecbOn1, "ecbOn1"},
                                              {ecbOn2, "ecbOn2"},
                                              {pcieReset, "pcieReset"},
                                              {port1Upstream, "port1Upstream"},
                                              {pcieFatalErr, "pcieFatalErr"},
                                              {ejectorClosed, "ejectorClosed"},
                                              {dpmAlert, "dpmAlert"},
                                              {smbusEnable, "smbusEnable"},
                                              {fpgaProgram, "fpgaProgram"},
                                              {powerCycle, "powerCycle"},
                                              {controller, "controller"},
                                              {pointOfLoad, "pointOfLoad"},
                                              {ready, "ready"},
                                              {pcieReady, "pcieReady"},
                                              {ntModeConfigured, "ntModeConfigured"},
                                              {inService, "inService"},
                                              {upstreamBridgeListed, "upstreamBridgeListed"},
                                              {upstreamBridgePresent, "upstreamBridgePresent"},
                                              {fpgaPresent, "fpgaPresent"}};
  return {"Sim", "Signal", names};
}

}  // namespace Sim
