// The registered model. Each type's entries come in the order of registration, one row each:
// id, name, type, kind, the two flag words, the introspection value and the parameters, as
// "name: type name" pairs. A type with a base first takes a copy of each of the base's entries;
// those are the platform's, and are not written out here.
#include "model/RegisteredModel.h"

namespace Testing::Registered {
namespace {

using enum Kind;
using enum Marker;

constexpr char const* driverState = "Bayward::PcieCardDriver::DriverState";
constexpr char const* ejectorHandleState = "Bayward::PcieCardDriver::EjectorHandleState";
constexpr char const* smState = "Bayward::UpgradableFpgaSm::SmState";

constexpr bool cleared = false;

// Every collection of the model is keyed by name.
Type byName(char const* value) { return {"Vek::Name", value}; }

// The root builds its two children from what their own constructors take.
constexpr char const* ofConfigReactor =
    "config: Hardware::Card::Config, status: Hardware::Card::Status, "
    "powerFuse: Power::SoftwareFuse, powerFuseEjector: Power::SoftwareFuse, "
    "pciDeviceStatusDir: Hardware::PciDeviceStatusDir, entityManager: Statra::EntityManager, "
    "modularSystemConfigSlot: Hardware::ModularSystem::Config";
constexpr char const* ofZorlanCardSsoSm =
    "redundancyStatus: Redundancy::RedundancyStatus, switchoverEventConfig: Stage::EventConfig, "
    "switchoverStageName: Vek::String, root: Bayward::Root";

std::vector<Entry> const supePciePortResetter{
    {258, "doMountsComplete", "Vek::Builtin<void*>", method, 0x20001, 0x400, 8,
     "mountStatus: Statra::MountStatus, entityManager: Statra::EntityManager"},
    {386, "pcieCardDriver", "Bayward::PcieCardDriver", argument, 0x18220109, 0x40000400, 2},
    {387, "supePciConfig", "Hardware::PcieSwitch::PcieSwitchConfigDir", stored, 0x8220103, 0x400,
     2},
    {388, "init", "Vek::Builtin<void*>", method, 0x20001, 0x400, 8,
     "entityManager: Statra::EntityManager"},
    {389, "resetStuckDownstreamSupePort", "Vek::Builtin<void*>", method, 0x20001, 0x400, 8},
    {390, "powerOffInProgress", "Vek::Builtin<bool>", argument, 0x220109, 0x40000400, 2},
};

std::vector<Entry> const cardPipePowerCycleLogSm{
    {0, "vekFwkActivity", "Vek::ActivityConfig", computed, 0x8200001, 0x400, 0},
    {130, "clock", "Vek::Clock", argument, 0x8220109, 0x400, 2},
    {131, "pcieCardDriver", "Bayward::PcieCardDriver", argument, 0x18220109, 0x40000400, 2},
    {132, "handleTimeout", "Vek::Builtin<void*>", method, 0x20001, 0x400, 8},
    {133, "setPowerCycleReason", "Vek::Builtin<void*>", method, 0x20001, 0x400, 8,
     "reason: Vek::String"},
    {134, "reasonString", "Vek::Builtin<Vek::String8>", stored, 0x220103, 0x400, 2},
    {135, "initialized", "Vek::Builtin<bool>", stored, 0x220103, 0x400, 2},
    {136, "handleInitialized", "Vek::Builtin<void*>", method, 0x20001, 0x400, 8},
    {0, "hasNotificationActiveIs", "Vek::Builtin<void*>", method, 0x1, 0x400, 8,
     "hasNotificationActiveIs: bool"},
    {0, "vekDoZombieReactors", "Vek::Builtin<void*>", method, 0x1, 0x400, 8, "on: bool"},
};

// No entry has the id 205, 208 or 210.
std::vector<Entry> const pcieCardDriver{
    {0, "vekFwkActivity", "Vek::ActivityConfig", argument, 0x820210f, 0x400, 2},
    {130, "config", "Hardware::Card::PcieCardConfig", argument, 0x8220109, 0x400, 2},
    {131, "name", "Vek::Name", computed, 0x220001, 0x400, 0},
    {132, "powerFailedRetryCount", "Vek::Builtin<unsigned int>", stored, 0x220103, 0x400, 2},
    {133, "powerFailedDueToPcieCount", "Vek::Builtin<unsigned int>", stored, 0x220103, 0x400, 2},
    {134, "status", "Hardware::Card::CardStatus", argument, 0x8220109, 0x40000400, 2},
    {135, "powerFuse", "Power::SoftwareFuse", argument, 0x8220109, 0x400, 2},
    {136, "powerFuseEjector", "Power::SoftwareFuse", argument, 0x8220109, 0x40000400, 2},
    {137, "ejectorState", ejectorHandleState, stored, 0x220103, 0x400, 2},
    {138, "powerControllerConfig", byName("Hardware::PowerController::ControllerConfig"),
     collection, 0x9a20103, 0x400, 0x22},
    {139, "powerControllerStatus", byName("Hardware::PowerController::ControllerStatus"),
     collection, 0x9a20103, 0x400, 0x22},
    {140, "pointOfLoadStatus", byName("Hardware::PowerController::ControllerStatus"), collection,
     0x9a20103, 0x400, 0x22},
    {141, "pciDeviceStatusDir", "Hardware::PciDeviceStatusDir", argument, 0x8220109, 0x40000400, 2},
    {142, "pciFpgaStatus", byName("Hardware::Fpga::PciFpgaStatus"), collection, 0x9a20103, 0x400,
     0x22},
    {143, "upgradableFpgaSm", byName("Bayward::UpgradableFpgaSm"), instantiating, 0x9a20103,
     0x10000400, 0x22,
     "cardName: Vek::String, config: Hardware::Fpga::PciFpgaConfig, "
     "status: Hardware::Fpga::PciFpgaStatus, pciDeviceStatusDir: Hardware::PciDeviceStatusDir, "
     "pcieSwitchConfig: Hardware::PcieSwitch::PcieSwitchConfig, "
     "upstreamBridgeHamImpl: Fru::HamImpl, fpgaHamImpl: Fru::HamImpl, "
     "smStateTransitionClock: Vek::Clock, cardRemovalTimeout: Vek::Seconds"},
    {144, "fpgaUpgradeTimeout", "Vek::Builtin<double>", constant, 0x220001, 0x40000410, 0},
    {145, "partialReconfigStatus", byName("Hardware::Xilinx::PartialReconfigStatus"), collection,
     0x9a20103, 0x400, 0x22},
    {146, "fpgaReconfigSm", byName("Xilinx::FpgaReconfigSm"), instantiating, 0x9a20103, 0x10000400,
     0x22,
     "fpgaConfig: Hardware::Xilinx::PartialReconfigConfig, "
     "fpgaStatus: Hardware::Xilinx::PartialReconfigStatus, "
     "pciDeviceStatusDir: Hardware::PciDeviceStatusDir, hamImpl: Fru::HamImpl, "
     "responsibleForStaticUpgrade: bool, "
     "pcieSwitchConfig: Hardware::PcieSwitch::PcieSwitchConfig, cardName: Vek::String, "
     "hardwarePresentClock: Vek::Clock"},
    {147, "reconfigTimeout", "Vek::Builtin<double>", constant, 0x220001, 0x40000410, 0},
    {148, "powerGoodPinConfig", "Hardware::Gpio::PinConfig", stored, 0x8220103, 0x400, 2},
    {149, "tempAlertPinConfig", "Hardware::Gpio::PinConfig", stored, 0x8220103, 0x400, 2},
    {150, "clkResetPinConfig", "Hardware::Gpio::PinConfig", stored, 0x8220103, 0x400, 2},
    {151, "fpgaResetPinConfig", "Hardware::Gpio::PinConfig", stored, 0x8220103, 0x400, 2},
    {152, "ecbOn1PinConfig", "Hardware::Gpio::PinConfig", stored, 0x8220103, 0x400, 2},
    {153, "ecbOn2PinConfig", "Hardware::Gpio::PinConfig", stored, 0x8220103, 0x400, 2},
    {154, "pcieResetPinConfig", "Hardware::Gpio::PinConfig", stored, 0x8220103, 0x400, 2},
    {155, "port1UpstreamPinConfig", "Hardware::Gpio::PinConfig", stored, 0x8220103, 0x400, 2},
    {156, "pcieFatalErrPinConfig", "Hardware::Gpio::PinConfig", stored, 0x8220103, 0x400, 2},
    {157, "fpgaProgramPinConfig", "Hardware::Gpio::PinConfig", stored, 0x8220103, 0x400, 2},
    {158, "ejectorClosedPinConfig", "Hardware::Gpio::PinConfig", stored, 0x8220103, 0x400, 2},
    {159, "dpmAlertPinConfig", "Hardware::Gpio::PinConfig", stored, 0x8220103, 0x400, 2},
    {160, "smbusEnablePinConfig", "Hardware::Gpio::PinConfig", stored, 0x8220103, 0x400, 2},
    {161, "powerCyclePinConfig", "Hardware::Gpio::PinConfig", stored, 0x8220103, 0x400, 2},
    {162, "powerGoodPinStatus", "Hardware::Gpio::PinStatus", stored, 0x8220103, 0x400, 2},
    {163, "tempAlertPinStatus", "Hardware::Gpio::PinStatus", stored, 0x8220103, 0x400, 2},
    {164, "clkResetPinStatus", "Hardware::Gpio::PinStatus", stored, 0x8220103, 0x400, 2},
    {165, "fpgaResetPinStatus", "Hardware::Gpio::PinStatus", stored, 0x8220103, 0x400, 2},
    {166, "ecbOn1PinStatus", "Hardware::Gpio::PinStatus", stored, 0x8220103, 0x400, 2},
    {167, "ecbOn2PinStatus", "Hardware::Gpio::PinStatus", stored, 0x8220103, 0x400, 2},
    {168, "pcieResetPinStatus", "Hardware::Gpio::PinStatus", stored, 0x8220103, 0x400, 2},
    {169, "port1UpstreamPinStatus", "Hardware::Gpio::PinStatus", stored, 0x8220103, 0x400, 2},
    {170, "pcieFatalErrPinStatus", "Hardware::Gpio::PinStatus", stored, 0x8220103, 0x400, 2},
    {171, "ejectorClosedPinStatus", "Hardware::Gpio::PinStatus", stored, 0x8220103, 0x400, 2},
    {172, "dpmAlertPinStatus", "Hardware::Gpio::PinStatus", stored, 0x8220103, 0x400, 2},
    {173, "smbusEnablePinStatus", "Hardware::Gpio::PinStatus", stored, 0x8220103, 0x400, 2},
    {174, "pcieSwitchConfig", "Hardware::PcieSwitch::PcieSwitchConfig", stored, 0x8220103, 0x400,
     0},
    {175, "pcieSwitchStatus", "Hardware::PcieSwitch::PcieSwitchStatus", stored, 0x8220103, 0x400,
     2},
    {176, "allEcbPinsPresent", "Vek::Builtin<bool>", method, 0x20000, 0x400, 8},
    {177, "allEcbPinsIs", "Vek::Builtin<void*>", method, 0x20000, 0x400, 8, "turnOn: bool"},
    {178, "allEcbPins", "Vek::Builtin<bool>", method, 0x20000, 0x400, 8, "checkOn: bool"},
    {179, "cardRemovalTimeout", "Vek::Builtin<double>", constant, 0x220001, 0x40000410, 0},
    {180, "softwareTimeout", "Vek::Builtin<double>", stored, 0x220103, 0x400, 2},
    {181, "simulationTimeout", "Vek::Builtin<double>", constant, 0x220001, 0x40000410, 0},
    {182, "handleStandbyDomainConfigReady", "Vek::Builtin<void*>", method, 0x20001, 0x400, 8},
    {183, "expectedPcieReadyGenId", "Vek::Builtin<unsigned int>", stored, 0x220103, 0x400, 2},
    {184, "handlePreMainPowerDomainConfigReady", "Vek::Builtin<void*>", method, 0x20001, 0x400, 8},
    {185, "doSetHardwareCardStatus", "Vek::Builtin<void*>", method, 0x20001, 0x400, 8,
     "newState: Hardware::Card::CardStatus::CardState"},
    {186, "doPowerOffControllers", "Vek::Builtin<void*>", method, 0x20001, 0x400, 8},
    {187, "doPowerOffPrimaryEcb", "Vek::Builtin<void*>", method, 0x20001, 0x400, 8},
    {188, "handlePower", "Vek::Builtin<void*>", method, 0x20001, 0x400, 8},
    {189, "handlePointOfLoadStatus", "Vek::Builtin<void*>", method, 0x20001, 0x400, 8},
    {190, "handleClkReset", "Vek::Builtin<void*>", method, 0x20001, 0x400, 8},
    {191, "handlePcieReset", "Vek::Builtin<void*>", method, 0x20001, 0x400, 8},
    {192, "handleOrdoReset", "Vek::Builtin<void*>", method, 0x20001, 0x400, 8},
    {193, "handleSmbusEnable", "Vek::Builtin<void*>", method, 0x20001, 0x400, 8},
    {194, "handleTempAlert", "Vek::Builtin<void*>", method, 0x20001, 0x400, 8},
    {195, "tempAlertInitialized", "Vek::Builtin<bool>", stored, 0x220103, 0x400, 2},
    {196, "handleEjectorClosed", "Vek::Builtin<void*>", method, 0x20001, 0x400, 8},
    {197, "handlePcieSwitchStatus", "Vek::Builtin<void*>", method, 0x20001, 0x400, 8},
    {198, "handlePcieFatalErr", "Vek::Builtin<void*>", method, 0x20001, 0x400, 8},
    {199, "clock", "Vek::Clock", argument, 0x8220109, 0x400, 2},
    {200, "handleTimeout", "Vek::Builtin<void*>", method, 0x20001, 0x400, 8},
    {201, "resetStuckDownstreamSupePort", "Vek::Builtin<void*>", method, 0x20001, 0x400, 8},
    {202, "disableDownstreamSupePort", "Vek::Builtin<void*>", method, 0x20001, 0x400, 8},
    {203, "doCleanup", "Vek::Builtin<void*>", method, 0x20001, 0x400, 8},
    {204, "handlePowerOffRequested", "Vek::Builtin<void*>", method, 0x20001, 0x400, 8,
     "key: Vek::String"},
    {206, "powerEnabled", "Vek::Builtin<bool>", computed, 0x220001, 0x400, 0},
    {207, "handlePowerOffReady", "Vek::Builtin<void*>", method, 0x20001, 0x400, 8,
     "key: Vek::String"},
    {209, "handlePowerCycleRequested", "Vek::Builtin<void*>", method, 0x20001, 0x400, 8,
     "key: Vek::String"},
    {211, "entityManager", "Statra::EntityManager", argument, 0x8220109, 0x40000400, 2},
    {212, "configReactor", "Bayward::ConfigReactor", argument, 0x18220109, 0x40000400, 2},
    {213, "supePciConfig", "Hardware::PcieSwitch::PcieSwitchConfigDir", stored, 0x8220103, 0x400,
     2},
    {214, "supePciePortResetter", "Bayward::SupePciePortResetter", child, 0x8220103, 0x10000400, 2,
     "name: Vek::Name, powerOffInProgress: bool"},
    {215, "fileDescriptor", "Vek::FileDescriptor", stored, 0x8220103, 0x400, 2},
    {216, "handleReadable", "Vek::Builtin<void*>", method, 0x20001, 0x400, 8},
    {217, "setupRequestPipe", "Vek::Builtin<void*>", method, 0x20001, 0x400, 8},
    {218, "cleanupRequestPipe", "Vek::Builtin<void*>", method, 0x20001, 0x400, 8},
    {219, "handlePowerCyclePipe", "Vek::Builtin<void*>", method, 0x20001, 0x400, 8,
     "reason: Vek::String"},
    {220, "delayLogSm", "Bayward::CardPipePowerCycleLogSm", child, 0x8220103, 0x10000400, 2,
     "clock: Vek::Clock"},
    {221, "handlePowerFailed", "Vek::Builtin<void*>", method, 0x20001, 0x400, 8},
    {222, "supeDownstreamBrConfig", "Hardware::PcieSwitch::BridgeConfig", stored, 0x8220103, 0x400,
     2},
    {223, "cardPoweredOnce", "Vek::Builtin<bool>", stored, 0x220103, 0x400, 2},
    {224, "state", driverState, stored, 0x220103, 0x400, 2},
    {225, "previousState", driverState, stored, 0x220103, 0x400, 2},
    {226, "handleState", "Vek::Builtin<void*>", method, 0x20001, 0x400, 8},
    {227, "doSetState", "Vek::Builtin<void*>", method, 0x20001, 0x400, 8,
     "newState: Bayward::PcieCardDriver::DriverState"},
    {228, "controllersPoweredOff", "Vek::Builtin<bool>", method, 0x20001, 0x400, 8},
    {229, "initialized", "Vek::Builtin<bool>", stored, 0x220103, 0x400, 2},
    {230, "handleInitialized", "Vek::Builtin<void*>", method, 0x20001, 0x400, 8},
    {231, "handleDaughterCardConfig", "Vek::Builtin<void*>", method, 0x20001, 0x400, 8,
     "key: Vek::Name"},
    {0, "fwkKey", "Vek::Name", key, 0x200001, 0x400, 0},
    {0, "hasNotificationActiveIs", "Vek::Builtin<void*>", method, 0x1, 0x400, 8,
     "hasNotificationActiveIs: bool"},
    {0, "vekDoZombieReactors", "Vek::Builtin<void*>", method, 0x1, 0x400, 8, "on: bool"},
};

std::vector<Entry> const driverStateValues{
    {0, "unknown", driverState, enumerator, 0x20001, 0x40200400, 0},
    {1, "waitForStandbyDomainConfig", driverState, enumerator, 0x20001, 0x40200400, 0},
    {2, "readyToPowerOn", driverState, enumerator, 0x20001, 0x40200400, 0},
    {3, "bringUp", driverState, enumerator, 0x20001, 0x40200400, 0},
    {4, "waitForNoPreMainPowerDomainConfig", driverState, enumerator, 0x20001, 0x40200400, 0},
    {5, "waitForPowerControllerInBringup", driverState, enumerator, 0x20001, 0x40200400, 0},
    {6, "waitForPowerControllerInPoweredOffByUser", driverState, enumerator, 0x20001, 0x40200400,
     0},
    {7, "waitAfterEcbOff", driverState, enumerator, 0x20001, 0x40200400, 0},
    {8, "waitToPowerOn", driverState, enumerator, 0x20001, 0x40200400, 0},
    {9, "ecbOn", driverState, enumerator, 0x20001, 0x40200400, 0},
    {10, "waitForPointOfLoadsToPowerOn", driverState, enumerator, 0x20001, 0x40200400, 0},
    {11, "turnOnPowerController", driverState, enumerator, 0x20001, 0x40200400, 0},
    {12, "enableSmbus", driverState, enumerator, 0x20001, 0x40200400, 0},
    {13, "waitForPreMainPowerDomainConfig", driverState, enumerator, 0x20001, 0x40200400, 0},
    {14, "waitForPcieAndOrdo", driverState, enumerator, 0x20001, 0x40200400, 0},
    {15, "takePciePllOutOfReset", driverState, enumerator, 0x20001, 0x40200400, 0},
    {16, "waitForPciePllToLock", driverState, enumerator, 0x20001, 0x40200400, 0},
    {17, "takePcieOutOfReset", driverState, enumerator, 0x20001, 0x40200400, 0},
    {18, "setPcieSwitchConfigAsReadyToBeConfigured", driverState, enumerator, 0x20001, 0x40200400,
     0},
    {19, "takeOrdoOutOfReset", driverState, enumerator, 0x20001, 0x40200400, 0},
    {20, "runFpgaUpgrade", driverState, enumerator, 0x20001, 0x40200400, 0},
    {21, "runFpgaReconfig", driverState, enumerator, 0x20001, 0x40200400, 0},
    {22, "runMbConfig", driverState, enumerator, 0x20001, 0x40200400, 0},
    {23, "poweredOn", driverState, enumerator, 0x20001, 0x40200400, 0},
    {24, "poweredOffByUser", driverState, enumerator, 0x20001, 0x40200400, 0},
    {25, "poweredOffReadyToBeTurnedOn", driverState, enumerator, 0x20001, 0x40200400, 0},
    {26, "aboutToBePoweredOff", driverState, enumerator, 0x20001, 0x40200400, 0},
    {27, "resetPcieAndPellams", driverState, enumerator, 0x20001, 0x40200400, 0},
    {28, "powerFailed", driverState, enumerator, 0x20001, 0x40200400, 0},
    {29, "hardReset", driverState, enumerator, 0x20001, 0x40200400, 0},
    {30, "tooHotToBePoweredOn", driverState, enumerator, 0x20001, 0x40200400, 0},
    {31, "waitToLogPowerOutage", driverState, enumerator, 0x20001, 0x40200400, 0},
};

// The ids, not the order, give the values.
std::vector<Entry> const ejectorHandleStateValues{
    {2, "ejectorHandleUnknown", ejectorHandleState, enumerator, 0x20001, 0x40200400, 0},
    {0, "ejectorHandleOpen", ejectorHandleState, enumerator, 0x20001, 0x40200400, 0},
    {1, "ejectorHandleClosed", ejectorHandleState, enumerator, 0x20001, 0x40200400, 0},
};

std::vector<Entry> const upgradableFpgaSm{
    {0, "vekFwkActivity", "Vek::ActivityConfig", computed, 0x8000001, 0x400, 0},
    {130, "pcieCardDriver", "Bayward::PcieCardDriver", argument, 0x18220109, 0x40000400, 2},
    {131, "cardName", "Vek::Builtin<Vek::String8>", argument, 0x220109, 0x40000400, 2},
    {132, "config", "Hardware::Fpga::PciFpgaConfig", argument, 0x8220109, 0x40000400, 2},
    {133, "status", "Hardware::Fpga::PciFpgaStatus", argument, 0x8220109, 0x40000400, 2},
    {134, "pciDeviceStatusDir", "Hardware::PciDeviceStatusDir", argument, 0x8220109, 0x40000400, 2},
    {135, "pcieSwitchConfig", "Hardware::PcieSwitch::PcieSwitchConfig", argument, 0x8220109,
     0x40000400, 2},
    {136, "upstreamBridgeHamImpl", "Fru::HamImpl", argument, 0x8220109, 0x400, 2},
    {137, "fpgaHamImpl", "Fru::HamImpl", argument, 0x8220109, 0x400, 2},
    {138, "smStateTransitionClock", "Vek::Clock", argument, 0x8220109, 0x400, 2},
    {139, "name", "Vek::Name", computed, 0x220001, 0x400, 0},
    {140, "pcieSwitchPciAddress", "Hardware::PciDeviceAddr", stored, 0x220103, 0x400, 2},
    {141, "smState", smState, stored, 0x220103, 0x400, 2},
    {142, "setSmState", "Vek::Builtin<void*>", method, 0x20000, 0x400, 8,
     "state: Bayward::UpgradableFpgaSm::SmState, fireAfterDelay: Vek::Seconds"},
    {143, "handleSmStateTransitionClock", "Vek::Builtin<void*>", method, 0x20000, 0x400, 8},
    {144, "waitForHardwarePresentTimeout", "Vek::Builtin<double>", constant, 0x220001, 0x40000410,
     0},
    {145, "handleUpstreamBridgeHardwarePresent", "Vek::Builtin<void*>", method, 0x20000, 0x400, 8},
    {146, "handleFpgaHardwarePresent", "Vek::Builtin<void*>", method, 0x20000, 0x400, 8},
    {147, "doCheckForUpgrade", "Vek::Builtin<void*>", method, 0x20000, 0x400, 8},
    {148, "readFpgaImageInstalledRevision", "Vek::Builtin<bool>", method, 0x20000, 0x400, 8},
    {149, "installedRevision", "Vek::Builtin<unsigned int>", stored, 0x220103, 0x400, 2},
    {150, "readFpgaImageAvailableRevision", "Vek::Builtin<bool>", method, 0x20000, 0x400, 8},
    {151, "availableRevision", "Vek::Builtin<unsigned int>", stored, 0x220103, 0x400, 2},
    {152, "doPrepareForUpgrade", "Vek::Builtin<void*>", method, 0x20000, 0x400, 8},
    {153, "doEnablePcieSwitchDownstreamBridge", "Vek::Builtin<void*>", method, 0x20000, 0x400, 8,
     "enable: bool"},
    {154, "waitForFpgaRemovalTimeout", "Vek::Builtin<double>", constant, 0x220001, 0x40000410, 0},
    {155, "doConfigureFpga", "Vek::Builtin<void*>", method, 0x20000, 0x400, 8},
    {156, "configureFpgaCommand", "Vek::ChildSiginfo", stored, 0x8220103, 0x400, 2},
    {157, "handleConfigureFpgaCommandSignalCode", "Vek::Builtin<void*>", method, 0x20000, 0x400, 8},
    {158, "doProgramFpga", "Vek::Builtin<void*>", method, 0x20000, 0x400, 8},
    {159, "programFpgaCommand", "Vek::ChildSiginfo", stored, 0x8220103, 0x400, 2},
    {160, "handleProgramFpgaCommandSignalCode", "Vek::Builtin<void*>", method, 0x20000, 0x400, 8},
    {161, "forceUpgradeOnCorruptImage", "Vek::Builtin<bool>", stored, 0x220103, 0x400, 2},
    {162, "useSpiReprogram", "Vek::Builtin<bool>", stored, 0x220103, 0x400, 2},
    {163, "cardRemovalTimeout", "Vek::Builtin<double>", argument, 0x220109, 0x40000400, 2},
    {164, "numLinkFlaps", "Vek::Builtin<unsigned char>", stored, 0x220103, 0x400, 2},
    {165, "maxLinkFlaps", "Vek::Builtin<unsigned char>", constant, 0x220001, 0x40000410, 0},
    {166, "initialized", "Vek::Builtin<bool>", stored, 0x220103, 0x400, 2},
    {167, "handleInitialized", "Vek::Builtin<void*>", method, 0x20000, 0x400, 8},
    {0, "hasNotificationActiveIs", "Vek::Builtin<void*>", method, 0x1, 0x400, 8,
     "hasNotificationActiveIs: bool"},
    {0, "vekDoZombieReactors", "Vek::Builtin<void*>", method, 0x1, 0x400, 8, "on: bool"},
};

std::vector<Entry> const smStateValues{
    {0, "uninitialized", smState, enumerator, 0x20001, 0x40200400, 0},
    {1, "waitForUpstreamBridgePresent", smState, enumerator, 0x20001, 0x40200400, 0},
    {2, "waitForFpgaPresent", smState, enumerator, 0x20001, 0x40200400, 0},
    {3, "checkForUpgrade", smState, enumerator, 0x20001, 0x40200400, 0},
    {4, "prepareForUpgrade", smState, enumerator, 0x20001, 0x40200400, 0},
    {5, "waitForFpgaRemoval", smState, enumerator, 0x20001, 0x40200400, 0},
    {6, "configureFpga", smState, enumerator, 0x20001, 0x40200400, 0},
    {7, "programFpga", smState, enumerator, 0x20001, 0x40200400, 0},
    {8, "upgradedPendingCycle", smState, enumerator, 0x20001, 0x40200400, 0},
    {9, "upgradeFailed", smState, enumerator, 0x20001, 0x40200400, 0},
    {10, "upToDate", smState, enumerator, 0x20001, 0x40200400, 0},
};

std::vector<Entry> const hardResetCount{
    {154, "vekHasAttrLogInterface", "Vek::Builtin<bool>", method, 0x22001, 0x400, 8},
    {258, "serialNum", "Vek::Builtin<Vek::String8>", stored, 0x220143, 0x1000400, 2},
    {259, "count", "Vek::Builtin<unsigned int>", stored, 0x220143, 0x1000400, 2},
    {0, "fwkKey", "Vek::Name", key, 0x200001, 0x400, 0},
};

// No entry has the id 142.
std::vector<Entry> const configReactor{
    {0, "vekFwkActivity", "Vek::ActivityConfig", computed, 0x8200001, 0x400, 0},
    {130, "config", "Hardware::Card::Config", argument, 0x8220109, 0x400, 2},
    {131, "status", "Hardware::Card::Status", argument, 0x8220109, 0x40000400, 2},
    {132, "powerFuse", "Power::SoftwareFuse", argument, 0x8220109, 0x40000400, 2},
    {133, "powerFuseEjector", "Power::SoftwareFuse", argument, 0x8220109, 0x40000400, 2},
    {134, "pciDeviceStatusDir", "Hardware::PciDeviceStatusDir", argument, 0x8220109, 0x40000400, 2},
    {135, "entityManager", "Statra::EntityManager", argument, 0x8220109, 0x40000400, 2},
    {136, "modularSystemConfigSlot", "Hardware::ModularSystem::Config", argument, 0x8220109,
     0x40000400, 2},
    {137, "supePciConfig", "Hardware::PcieSwitch::PcieSwitchConfigDir", stored, 0x8220103, 0x400,
     2},
    {138, "name", "Vek::Name", computed, 0x220001, 0x400, 0},
    {139, "hardResetCount", byName("Bayward::HardResetCount"), instantiating, 0x9a20103, 0x10000400,
     0x22, "name: Vek::Name", cleared},
    {140, "maxHardResets", "Vek::Builtin<unsigned char>", constant, 0x220001, 0x40000410, 0},
    {141, "handleCardConfig", "Vek::Builtin<void*>", method, 0x20001, 0x400, 8,
     "name: Vek::String"},
    {143, "pcieCardDriver", byName("Bayward::PcieCardDriver"), instantiating, 0x9a20103, 0x10000400,
     0x22,
     "vekFwkActivity: Vek::ActivityConfig, config: Hardware::Card::PcieCardConfig, "
     "status: Hardware::Card::CardStatus, powerFuse: Power::SoftwareFuse, "
     "powerFuseEjector: Power::SoftwareFuse, pciDeviceStatusDir: Hardware::PciDeviceStatusDir, "
     "clock: Vek::Clock, entityManager: Statra::EntityManager"},
    {144, "nextEarliestPoweronTime", "Vek::Builtin<double>", stored, 0x220103, 0x400, 2},
    {0, "hasNotificationActiveIs", "Vek::Builtin<void*>", method, 0x1, 0x400, 8,
     "hasNotificationActiveIs: bool"},
    {0, "vekDoZombieReactors", "Vek::Builtin<void*>", method, 0x1, 0x400, 8, "on: bool"},
};

// Of its constructor arguments only the last is its own; the others are its base's.
std::vector<Entry> const zorlanCardSsoSm{
    {134, "createSm", "Vek::Builtin<void*>", method, 0x20001, 0x400, 8},
    {258, "root", "Bayward::Root", argument, 0x18220109, 0x40000400, 2},
    {0, "hasNotificationActiveIs", "Vek::Builtin<void*>", method, 0x1, 0x400, 8,
     "hasNotificationActiveIs: bool"},
    {0, "vekDoZombieReactors", "Vek::Builtin<void*>", method, 0x1, 0x400, 8, "on: bool"},
};

std::vector<Entry> const root{
    {258, "doMountsComplete", "Vek::Builtin<void*>", method, 0x22001, 0x400, 8,
     "mountStatus: Statra::MountStatus, entityManager: Statra::EntityManager"},
    {418, "doInit", "Vek::Builtin<void*>", method, 0x22001, 0x400, 8},
    {514, "reactor", "Bayward::ConfigReactor", child, 0x8220103, 0x10000400, 2, ofConfigReactor},
    {515, "zorlanCardSsoSm", "Bayward::ZorlanCardSsoSm", child, 0x8220103, 0x10000400, 2,
     ofZorlanCardSsoSm},
    {516, "ssoAgentName", "Vek::Builtin<Vek::String8>", constant, 0x220001, 0x40000410, 0},
    {517, "switchoverAgentConfigPath", "Vek::Builtin<Vek::String8>", stored, 0x220103, 0x400, 2},
    {518, "config", "Hardware::Card::Config", stored, 0x8220103, 0x400, 2},
    {519, "status", "Hardware::Card::Status", stored, 0x8220103, 0x400, 2},
    {520, "powerFuse", "Power::SoftwareFuse", stored, 0x8220103, 0x400, 2},
    {521, "powerFuseEjector", "Power::SoftwareFuse", stored, 0x8220103, 0x400, 2},
    {522, "pciDeviceStatusDir", "Hardware::PciDeviceStatusDir", stored, 0x8220103, 0x400, 2},
    {523, "modularSystemConfigSlot", "Hardware::ModularSystem::Config", stored, 0x8220103, 0x400,
     2},
};

}  // namespace

std::vector<TypeRow> const model{
    {"Bayward::SupePciePortResetter", "Bayward", "Statra::Mounter", entity,
     "name: Vek::Name, pcieCardDriver: Bayward::PcieCardDriver, powerOffInProgress: bool",
     supePciePortResetter},
    {"Bayward::CardPipePowerCycleLogSm", "Bayward", "", none,
     "clock: Vek::Clock, pcieCardDriver: Bayward::PcieCardDriver", cardPipePowerCycleLogSm},
    {"Bayward::PcieCardDriver", "Bayward", "", none,
     "vekFwkActivity: Vek::ActivityConfig, config: Hardware::Card::PcieCardConfig, "
     "status: Hardware::Card::CardStatus, powerFuse: Power::SoftwareFuse, "
     "powerFuseEjector: Power::SoftwareFuse, pciDeviceStatusDir: Hardware::PciDeviceStatusDir, "
     "clock: Vek::Clock, entityManager: Statra::EntityManager, "
     "configReactor: Bayward::ConfigReactor",
     pcieCardDriver},
    {driverState, "Bayward/PcieCardDriver", "", enumeration, "", driverStateValues,
     "powerFailedRetryCount"},
    {ejectorHandleState, "Bayward/PcieCardDriver", "", enumeration, "", ejectorHandleStateValues,
     "ejectorState"},
    // The driver's collection of upgrade machines asks for their descriptor, so the machines' own
    // registration runs inside the driver's scope, with a namespace of its own.
    {"Bayward::UpgradableFpgaSm", "Bayward/PcieCardDriver/Bayward", "", none,
     "pcieCardDriver: Bayward::PcieCardDriver, cardName: Vek::String, "
     "config: Hardware::Fpga::PciFpgaConfig, status: Hardware::Fpga::PciFpgaStatus, "
     "pciDeviceStatusDir: Hardware::PciDeviceStatusDir, "
     "pcieSwitchConfig: Hardware::PcieSwitch::PcieSwitchConfig, "
     "upstreamBridgeHamImpl: Fru::HamImpl, fpgaHamImpl: Fru::HamImpl, "
     "smStateTransitionClock: Vek::Clock, cardRemovalTimeout: Vek::Seconds",
     upgradableFpgaSm, "upgradableFpgaSm"},
    {smState, "Bayward/PcieCardDriver/Bayward/UpgradableFpgaSm", "", enumeration, "", smStateValues,
     "smState"},
    {"Bayward::HardResetCount", "Bayward", "Vek::Entity", entity, "name: Vek::Name",
     hardResetCount},
    {"Bayward::ConfigReactor", "Bayward", "", none, ofConfigReactor, configReactor},
    {"Bayward::ZorlanCardSsoSm", "Bayward", "Redundancy::StageSmMgr::SsoStageSm", none,
     ofZorlanCardSsoSm, zorlanCardSsoSm},
    {"Bayward::Root", "Bayward", "AgentBase::CAgent", entity, "name: Vek::Name", root},
};

}  // namespace Testing::Registered
