// The FPGA upgrade machine, as introspection sees it.
#include "driver/PcieCardDriver.h"
#include "fpga/UpgradableFpgaSm.h"
#include "model/Model.h"

namespace Bayward {

void describe(Description& model, Of<UpgradableFpgaSm>) {
  using M = UpgradableFpgaSm;
  model.takes(Parameters::pcieCardDriver);
  model.takes(Parameters::ofUpgradableFpgaSm);

  model.activity(Flags::noFpgaActivity);
  model.argument(130, "pcieCardDriver", &M::pcieCardDriver, Flags::ownerArgument);
  model.argument(131, "cardName", &M::cardName);
  model.argument(132, "config", &M::config);
  model.argument(133, "status", &M::status);
  model.argument(134, "pciDeviceStatusDir", &M::pciDeviceStatusDir);
  model.argument(135, "pcieSwitchConfig", &M::pcieSwitchConfig);
  model.argument(136, "upstreamBridgeHamImpl", &M::upstreamBridgeHamImpl, Flags::watchedArgument);
  model.argument(137, "fpgaHamImpl", &M::fpgaHamImpl, Flags::watchedArgument);
  model.argument(138, "smStateTransitionClock", &M::smStateTransitionClock, Flags::watchedArgument);
  model.computed(139, "name", &M::name);
  model.stored(140, "pcieSwitchPciAddress", &M::pcieSwitchPciAddress, &M::pcieSwitchPciAddressIs);
  model.nestedEnumeration<M::SmState>();
  model.stored(141, "smState", &M::smState, &M::smStateIs);
  model.helperMethod(142, "setSmState", &M::setSmState,
                     Parameter{"state", "Bayward::UpgradableFpgaSm::SmState"},
                     Parameter{"fireAfterDelay", "Vek::Seconds"});
  model.helperMethod(143, "handleSmStateTransitionClock", &M::handleSmStateTransitionClock);
  model.constant(144, "waitForHardwarePresentTimeout", M::waitForHardwarePresentTimeout());
  model.helperMethod(145, "handleUpstreamBridgeHardwarePresent",
                     &M::handleUpstreamBridgeHardwarePresent);
  model.helperMethod(146, "handleFpgaHardwarePresent", &M::handleFpgaHardwarePresent);
  model.helperMethod(147, "doCheckForUpgrade", &M::doCheckForUpgrade);
  model.helperMethod(148, "readFpgaImageInstalledRevision", &M::readFpgaImageInstalledRevision);
  model.stored(149, "installedRevision", &M::installedRevision, &M::installedRevisionIs);
  model.helperMethod(150, "readFpgaImageAvailableRevision", &M::readFpgaImageAvailableRevision);
  model.stored(151, "availableRevision", &M::availableRevision, &M::availableRevisionIs);
  model.helperMethod(152, "doPrepareForUpgrade", &M::doPrepareForUpgrade);
  model.helperMethod(153, "doEnablePcieSwitchDownstreamBridge",
                     &M::doEnablePcieSwitchDownstreamBridge, Parameter{"enable", "bool"});
  model.constant(154, "waitForFpgaRemovalTimeout", M::waitForFpgaRemovalTimeout());
  model.helperMethod(155, "doConfigureFpga", &M::doConfigureFpga);
  model.stored(156, "configureFpgaCommand", &M::configureFpgaCommand, &M::configureFpgaCommandIs);
  model.helperMethod(157, "handleConfigureFpgaCommandSignalCode",
                     &M::handleConfigureFpgaCommandSignalCode);
  model.helperMethod(158, "doProgramFpga", &M::doProgramFpga);
  model.stored(159, "programFpgaCommand", &M::programFpgaCommand, &M::programFpgaCommandIs);
  model.helperMethod(160, "handleProgramFpgaCommandSignalCode",
                     &M::handleProgramFpgaCommandSignalCode);
  model.stored(161, "forceUpgradeOnCorruptImage", &M::forceUpgradeOnCorruptImage,
               &M::forceUpgradeOnCorruptImageIs);
  model.stored(162, "useSpiReprogram", &M::useSpiReprogram, &M::useSpiReprogramIs);
  model.argument(163, "cardRemovalTimeout", &M::cardRemovalTimeout);
  model.stored(164, "numLinkFlaps", &M::numLinkFlaps, &M::numLinkFlapsIs);
  model.constant(165, "maxLinkFlaps", M::maxLinkFlaps());
  model.stored(166, "initialized", &M::initialized, &M::initializedIs);
  model.helperMethod(167, "handleInitialized", &M::handleInitialized);
  model.reactorSwitches();
}

}  // namespace Bayward
