// The card driver and its two helpers, as introspection sees them.
#include "agent/ConfigReactor.h"
#include "driver/CardPipePowerCycleLogSm.h"
#include "driver/PcieCardDriver.h"
#include "driver/SupePciePortResetter.h"
#include "fpga/UpgradableFpgaSm.h"
#include "model/Model.h"

namespace Bayward {
namespace {

constexpr Parameter fuseKey{"key", "Vek::String"};
constexpr Parameter powerOffInProgress{"powerOffInProgress", "bool"};
constexpr Parameter reason{"reason", "Vek::String"};

constexpr std::array ofFpgaReconfigSm{
    Parameter{"fpgaConfig", "Hardware::Xilinx::PartialReconfigConfig"},
    Parameter{"fpgaStatus", "Hardware::Xilinx::PartialReconfigStatus"},
    Parameters::pciDeviceStatusDir,
    Parameter{"hamImpl", "Fru::HamImpl"},
    Parameter{"responsibleForStaticUpgrade", "bool"},
    Parameters::pcieSwitchConfig,
    Parameters::cardName,
    Parameter{"hardwarePresentClock", "Vek::Clock"},
};

}  // namespace

void describe(Description& model, Of<SupePciePortResetter>) {
  using R = SupePciePortResetter;
  model.takes(std::array{Parameters::name, Parameters::pcieCardDriver, powerOffInProgress});

  model.method(258, "doMountsComplete", &R::doMountsComplete, Parameters::mountStatus,
               Parameters::entityManager);
  model.argument(386, "pcieCardDriver", &R::pcieCardDriver, Flags::ownerArgument);
  model.stored(387, "supePciConfig", &R::supePciConfig, &R::supePciConfigIs);
  model.method(388, "init", &R::init, Parameters::entityManager);
  model.method(389, "resetStuckDownstreamSupePort", &R::resetStuckDownstreamSupePort);
  model.argument(390, "powerOffInProgress", &R::powerOffInProgress);
}

void describe(Description& model, Of<CardPipePowerCycleLogSm>) {
  using L = CardPipePowerCycleLogSm;
  model.takes(std::array{Parameters::clock, Parameters::pcieCardDriver});

  model.activity(Flags::noActivity);
  model.argument(130, "clock", &L::clock, Flags::watchedArgument);
  model.argument(131, "pcieCardDriver", &L::pcieCardDriver, Flags::ownerArgument);
  model.method(132, "handleTimeout", &L::handleTimeout);
  model.method(133, "setPowerCycleReason", &L::setPowerCycleReason, reason);
  model.stored(134, "reasonString", &L::reasonString, &L::reasonStringIs);
  model.stored(135, "initialized", &L::initialized, &L::initializedIs);
  model.method(136, "handleInitialized", &L::handleInitialized);
  model.reactorSwitches();
}

void describe(Description& model, Of<PcieCardDriver>) {
  using D = PcieCardDriver;
  model.takes(Parameters::ofDriver);
  model.takes({"configReactor", "Bayward::ConfigReactor"});

  model.activity(Flags::activityArgument);
  model.argument(130, "config", &D::config, Flags::watchedArgument);
  model.computed(131, "name", &D::name);
  model.nestedEnumeration<D::DriverState>();
  model.stored(132, "powerFailedRetryCount", &D::powerFailedRetryCount,
               &D::powerFailedRetryCountIs);
  model.stored(133, "powerFailedDueToPcieCount", &D::powerFailedDueToPcieCount,
               &D::powerFailedDueToPcieCountIs);
  model.argument(134, "status", &D::status);
  model.argument(135, "powerFuse", &D::powerFuse, Flags::watchedArgument);
  model.argument(136, "powerFuseEjector", &D::powerFuseEjector);
  model.nestedEnumeration<D::EjectorHandleState>();
  model.stored(137, "ejectorState", &D::ejectorState, &D::ejectorStateIs);
  model.references(138, "powerControllerConfig", &D::powerControllerConfigMap,
                   &D::powerControllerConfigIs, &D::powerControllerConfigDel);
  model.references(139, "powerControllerStatus", &D::powerControllerStatusMap,
                   &D::powerControllerStatusIs, &D::powerControllerStatusDel);
  model.references(140, "pointOfLoadStatus", &D::pointOfLoadStatusMap, &D::pointOfLoadStatusIs,
                   &D::pointOfLoadStatusDel);
  model.argument(141, "pciDeviceStatusDir", &D::pciDeviceStatusDir);
  model.references(142, "pciFpgaStatus", &D::pciFpgaStatusMap, &D::pciFpgaStatusIs,
                   &D::pciFpgaStatusDel);
  model.members(143, "upgradableFpgaSm", &D::upgradableFpgaSmMap, &D::upgradableFpgaSmIs,
                &D::upgradableFpgaSmDel, Parameters::ofUpgradableFpgaSm);
  model.constant(144, "fpgaUpgradeTimeout", D::fpgaUpgradeTimeout());
  model.references(145, "partialReconfigStatus", &D::partialReconfigStatusMap,
                   &D::partialReconfigStatusIs, &D::partialReconfigStatusDel);
  model.members(146, "fpgaReconfigSm", &D::fpgaReconfigSmMap, &D::fpgaReconfigSmIs,
                &D::fpgaReconfigSmDel, ofFpgaReconfigSm);
  model.constant(147, "reconfigTimeout", D::reconfigTimeout());
  model.stored(148, "powerGoodPinConfig", &D::powerGoodPinConfig, &D::powerGoodPinConfigIs);
  model.stored(149, "tempAlertPinConfig", &D::tempAlertPinConfig, &D::tempAlertPinConfigIs);
  model.stored(150, "clkResetPinConfig", &D::clkResetPinConfig, &D::clkResetPinConfigIs);
  model.stored(151, "fpgaResetPinConfig", &D::fpgaResetPinConfig, &D::fpgaResetPinConfigIs);
  model.stored(152, "ecbOn1PinConfig", &D::ecbOn1PinConfig, &D::ecbOn1PinConfigIs);
  model.stored(153, "ecbOn2PinConfig", &D::ecbOn2PinConfig, &D::ecbOn2PinConfigIs);
  model.stored(154, "pcieResetPinConfig", &D::pcieResetPinConfig, &D::pcieResetPinConfigIs);
  model.stored(155, "port1UpstreamPinConfig", &D::port1UpstreamPinConfig,
               &D::port1UpstreamPinConfigIs);
  model.stored(156, "pcieFatalErrPinConfig", &D::pcieFatalErrPinConfig,
               &D::pcieFatalErrPinConfigIs);
  model.stored(157, "fpgaProgramPinConfig", &D::fpgaProgramPinConfig, &D::fpgaProgramPinConfigIs);
  model.stored(158, "ejectorClosedPinConfig", &D::ejectorClosedPinConfig,
               &D::ejectorClosedPinConfigIs);
  model.stored(159, "dpmAlertPinConfig", &D::dpmAlertPinConfig, &D::dpmAlertPinConfigIs);
  model.stored(160, "smbusEnablePinConfig", &D::smbusEnablePinConfig, &D::smbusEnablePinConfigIs);
  model.stored(161, "powerCyclePinConfig", &D::powerCyclePinConfig, &D::powerCyclePinConfigIs);
  model.stored(162, "powerGoodPinStatus", &D::powerGoodPinStatus, &D::powerGoodPinStatusIs);
  model.stored(163, "tempAlertPinStatus", &D::tempAlertPinStatus, &D::tempAlertPinStatusIs);
  model.stored(164, "clkResetPinStatus", &D::clkResetPinStatus, &D::clkResetPinStatusIs);
  model.stored(165, "fpgaResetPinStatus", &D::fpgaResetPinStatus, &D::fpgaResetPinStatusIs);
  model.stored(166, "ecbOn1PinStatus", &D::ecbOn1PinStatus, &D::ecbOn1PinStatusIs);
  model.stored(167, "ecbOn2PinStatus", &D::ecbOn2PinStatus, &D::ecbOn2PinStatusIs);
  model.stored(168, "pcieResetPinStatus", &D::pcieResetPinStatus, &D::pcieResetPinStatusIs);
  model.stored(169, "port1UpstreamPinStatus", &D::port1UpstreamPinStatus,
               &D::port1UpstreamPinStatusIs);
  model.stored(170, "pcieFatalErrPinStatus", &D::pcieFatalErrPinStatus,
               &D::pcieFatalErrPinStatusIs);
  model.stored(171, "ejectorClosedPinStatus", &D::ejectorClosedPinStatus,
               &D::ejectorClosedPinStatusIs);
  model.stored(172, "dpmAlertPinStatus", &D::dpmAlertPinStatus, &D::dpmAlertPinStatusIs);
  model.stored(173, "smbusEnablePinStatus", &D::smbusEnablePinStatus, &D::smbusEnablePinStatusIs);
  model.stored(174, "pcieSwitchConfig", &D::pcieSwitchConfig, &D::pcieSwitchConfigIs,
               Flags::unlistedReference);
  model.stored(175, "pcieSwitchStatus", &D::pcieSwitchStatus, &D::pcieSwitchStatusIs);
  model.helperMethod(176, "allEcbPinsPresent", &D::allEcbPinsPresent);
  model.helperMethod(177, "allEcbPinsIs", &D::allEcbPinsIs, Parameter{"turnOn", "bool"});
  model.helperMethod(178, "allEcbPins", &D::allEcbPins, Parameter{"checkOn", "bool"});
  model.constant(179, "cardRemovalTimeout", D::cardRemovalTimeout());
  model.stored(180, "softwareTimeout", &D::softwareTimeout, &D::softwareTimeoutIs);
  model.constant(181, "simulationTimeout", D::simulationTimeout());
  model.method(182, "handleStandbyDomainConfigReady", &D::handleStandbyDomainConfigReady);
  model.stored(183, "expectedPcieReadyGenId", &D::expectedPcieReadyGenId,
               &D::expectedPcieReadyGenIdIs);
  model.method(184, "handlePreMainPowerDomainConfigReady", &D::handlePreMainPowerDomainConfigReady);
  model.method(185, "doSetHardwareCardStatus", &D::doSetHardwareCardStatus,
               Parameter{"newState", "Hardware::Card::CardStatus::CardState"});
  model.method(186, "doPowerOffControllers", &D::doPowerOffControllers);
  model.method(187, "doPowerOffPrimaryEcb", &D::doPowerOffPrimaryEcb);
  model.method(188, "handlePower", &D::handlePower);
  model.method(189, "handlePointOfLoadStatus", &D::handlePointOfLoadStatus);
  model.method(190, "handleClkReset", &D::handleClkReset);
  model.method(191, "handlePcieReset", &D::handlePcieReset);
  model.method(192, "handleOrdoReset", &D::handleOrdoReset);
  model.method(193, "handleSmbusEnable", &D::handleSmbusEnable);
  model.method(194, "handleTempAlert", &D::handleTempAlert);
  model.stored(195, "tempAlertInitialized", &D::tempAlertInitialized, &D::tempAlertInitializedIs);
  model.method(196, "handleEjectorClosed", &D::handleEjectorClosed);
  model.method(197, "handlePcieSwitchStatus", &D::handlePcieSwitchStatus);
  model.method(198, "handlePcieFatalErr", &D::handlePcieFatalErr);
  model.argument(199, "clock", &D::clock, Flags::watchedArgument);
  model.method(200, "handleTimeout", &D::handleTimeout);
  model.method(201, "resetStuckDownstreamSupePort", &D::resetStuckDownstreamSupePort);
  model.method(202, "disableDownstreamSupePort", &D::disableDownstreamSupePort);
  model.method(203, "doCleanup", &D::doCleanup);
  model.method(204, "handlePowerOffRequested", keyed(&D::handlePowerOffRequested), fuseKey);
  model.computed(206, "powerEnabled", &D::powerEnabled);
  model.method(207, "handlePowerOffReady", &D::handlePowerOffReady, fuseKey);
  model.method(209, "handlePowerCycleRequested", keyed(&D::handlePowerCycleRequested), fuseKey);
  model.argument(211, "entityManager", &D::entityManager);
  model.argument(212, "configReactor", &D::configReactor, Flags::ownerArgument);
  model.stored(213, "supePciConfig", &D::supePciConfig, &D::supePciConfigIs);
  model.child(214, "supePciePortResetter", &D::supePciePortResetter, &D::supePciePortResetterIs,
              &D::supePciePortResetterDel, std::array{Parameters::name, powerOffInProgress});
  model.stored(215, "fileDescriptor", &D::fileDescriptor, &D::fileDescriptorIs);
  model.method(216, "handleReadable", &D::handleReadable);
  model.method(217, "setupRequestPipe", &D::setupRequestPipe);
  model.method(218, "cleanupRequestPipe", &D::cleanupRequestPipe);
  model.method(219, "handlePowerCyclePipe", &D::handlePowerCyclePipe, reason);
  model.child(220, "delayLogSm", &D::delayLogSm, &D::delayLogSmIs, &D::delayLogSmDel,
              std::array{Parameters::clock});
  model.method(221, "handlePowerFailed", &D::handlePowerFailed);
  model.stored(222, "supeDownstreamBrConfig", &D::supeDownstreamBrConfig,
               &D::supeDownstreamBrConfigIs);
  model.stored(223, "cardPoweredOnce", &D::cardPoweredOnce, &D::cardPoweredOnceIs);
  model.stored(224, "state", &D::state, &D::stateIs);
  model.stored(225, "previousState", &D::previousState, &D::previousStateIs);
  model.method(226, "handleState", &D::handleState);
  model.method(227, "doSetState", &D::doSetState,
               Parameter{"newState", "Bayward::PcieCardDriver::DriverState"});
  model.method(228, "controllersPoweredOff", &D::controllersPoweredOff);
  model.stored(229, "initialized", &D::initialized, &D::initializedIs);
  model.method(230, "handleInitialized", &D::handleInitialized);
  model.method(231, "handleDaughterCardConfig", &D::handleDaughterCardConfig,
               Parameter{"key", "Vek::Name"});
  model.key();
  model.reactorSwitches();
}

}  // namespace Bayward
