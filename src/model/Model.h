// The classes of the model, and the parameters that more than one description names: what an owner
// passes to build an object is, but for the owner itself, what the object's constructor takes.
#pragma once

#include "model/Description.h"

namespace Bayward {

class CardPipePowerCycleLogSm;
class ConfigReactor;
class HardResetCount;
class PcieCardDriver;
class Root;
class SupePciePortResetter;
class UpgradableFpgaSm;
class ZorlanCardSsoSm;

void describe(Description& model, Of<CardPipePowerCycleLogSm>);
void describe(Description& model, Of<ConfigReactor>);
void describe(Description& model, Of<HardResetCount>);
void describe(Description& model, Of<PcieCardDriver>);
void describe(Description& model, Of<Root>);
void describe(Description& model, Of<SupePciePortResetter>);
void describe(Description& model, Of<UpgradableFpgaSm>);
void describe(Description& model, Of<ZorlanCardSsoSm>);

namespace Parameters {

inline constexpr Parameter name{"name", "Vek::Name"};
inline constexpr Parameter clock{"clock", "Vek::Clock"};
inline constexpr Parameter cardName{"cardName", "Vek::String"};
inline constexpr Parameter entityManager{"entityManager", "Statra::EntityManager"};
inline constexpr Parameter mountStatus{"mountStatus", "Statra::MountStatus"};
inline constexpr Parameter pciDeviceStatusDir{"pciDeviceStatusDir", "Hardware::PciDeviceStatusDir"};
inline constexpr Parameter pcieCardDriver{"pcieCardDriver", "Bayward::PcieCardDriver"};
inline constexpr Parameter pcieSwitchConfig{"pcieSwitchConfig",
                                            "Hardware::PcieSwitch::PcieSwitchConfig"};
inline constexpr Parameter powerFuse{"powerFuse", "Power::SoftwareFuse"};
inline constexpr Parameter powerFuseEjector{"powerFuseEjector", "Power::SoftwareFuse"};

inline constexpr std::array ofDriver{
    Parameter{"vekFwkActivity", "Vek::ActivityConfig"},
    Parameter{"config", "Hardware::Card::PcieCardConfig"},
    Parameter{"status", "Hardware::Card::CardStatus"},
    powerFuse,
    powerFuseEjector,
    pciDeviceStatusDir,
    clock,
    entityManager,
};

inline constexpr std::array ofUpgradableFpgaSm{
    cardName,
    Parameter{"config", "Hardware::Fpga::PciFpgaConfig"},
    Parameter{"status", "Hardware::Fpga::PciFpgaStatus"},
    pciDeviceStatusDir,
    pcieSwitchConfig,
    Parameter{"upstreamBridgeHamImpl", "Fru::HamImpl"},
    Parameter{"fpgaHamImpl", "Fru::HamImpl"},
    Parameter{"smStateTransitionClock", "Vek::Clock"},
    Parameter{"cardRemovalTimeout", "Vek::Seconds"},
};

}  // namespace Parameters
}  // namespace Bayward
