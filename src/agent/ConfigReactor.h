// Keeps a status entry, a driver and a hard-reset count for every configured card, and the one
// thing that the drivers share: the time at which the next card may be switched on.
#pragma once

#include "agent/HardResetCount.h"
#include "driver/PcieCardDriver.h"

namespace Bayward {

class ConfigReactor : public Vek::ReactorOwner {
 public:
  class VekConfig;
  using DriverMap = Vek::HashMap<PcieCardDriver>;
  using CountMap = Vek::HashMap<HardResetCount>;

  // Defined in introspection/Types.h.
  class _Type;
  class GenericIf_;
  static Vek::VekType* _fwkType();
  Vek::VekType* fwkType() const override { return _fwkType(); }

  // Every configured card has its driver when this returns.
  ConfigReactor(Vek::Ptr<Hardware::Card::Config> const& config,
                Vek::Ptr<Hardware::Card::Status> status,
                Vek::Ptr<Power::SoftwareFuse const> powerFuse,
                Vek::Ptr<Power::SoftwareFuse> powerFuseEjector,
                Vek::Ptr<Hardware::PciDeviceStatusDir const> pciDeviceStatusDir,
                Vek::Ptr<Statra::EntityManager> entityManager,
                Vek::Ptr<Hardware::ModularSystem::Config const> modularSystemConfigSlot);
  static constexpr Vek::Factory<ConfigReactor> ConfigReactorIs{};

  template <class... Args>
  bool builtFrom(Args const&... args) const {
    return std::tuple(config(), status_, powerFuse_, powerFuseEjector_, pciDeviceStatusDir_,
                      entityManager_, modularSystemConfigSlot_) == std::tie(args...);
  }

  static constexpr std::uint8_t maxHardResets() { return 3; }

  // Bring all cards, or one, in line with the configuration.
  void handleCardConfig();
  void handleCardConfig(Vek::String8 const& name);

  void hasNotificationActiveIs(bool on) override;
  void vekRetire() override;

  Vek::Name name() const;
  Vek::Ptr<Hardware::Card::Config> config() const;
  void configIs(Vek::Ptr<Hardware::Card::Config> const& config);
  Vek::Ptr<Hardware::Card::Config> configDel();

  Vek::Ptr<Hardware::Card::Status> status() const { return status_; }
  Vek::Ptr<Power::SoftwareFuse const> powerFuse() const { return powerFuse_; }
  Vek::Ptr<Power::SoftwareFuse> powerFuseEjector() const { return powerFuseEjector_; }
  Vek::Ptr<Hardware::PciDeviceStatusDir const> pciDeviceStatusDir() const {
    return pciDeviceStatusDir_;
  }
  Vek::Ptr<Statra::EntityManager> entityManager() const { return entityManager_; }
  Vek::Ptr<Hardware::ModularSystem::Config const> modularSystemConfigSlot() const {
    return modularSystemConfigSlot_;
  }

  Vek::Ptr<Hardware::PcieSwitch::PcieSwitchConfigDir> supePciConfig() const {
    return supePciConfig_;
  }
  void supePciConfigIs(Vek::Ptr<Hardware::PcieSwitch::PcieSwitchConfigDir> const& dir) {
    supePciConfig_ = dir;
  }

  Vek::Seconds nextEarliestPoweronTime() const { return nextEarliestPoweronTime_; }
  void nextEarliestPoweronTimeIs(Vek::Seconds time) { nextEarliestPoweronTime_ = time; }

  CountMap const& hardResetCountMap() const { return hardResetCount_; }
  Vek::Ptr<HardResetCount> hardResetCount(Vek::Name const& name) const {
    return hardResetCount_(name);
  }
  Vek::Ptr<HardResetCount> hardResetCountIs(Vek::Name const& name);
  Vek::Ptr<HardResetCount> hardResetCountDel(Vek::Name const& name);
  void hardResetCountDelAll();

  DriverMap const& pcieCardDriverMap() const { return pcieCardDriver_; }
  Vek::Ptr<PcieCardDriver> pcieCardDriver(Vek::Name const& name) const {
    return pcieCardDriver_(name);
  }
  // An existing driver takes the activity, and must have been built from the other arguments.
  Vek::Ptr<PcieCardDriver> pcieCardDriverIs(
      Vek::Ptr<Vek::ActivityConfig> const& activity,
      Vek::Ptr<Hardware::Card::PcieCardConfig> const& config,
      Vek::Ptr<Hardware::Card::CardStatus> const& status,
      Vek::Ptr<Power::SoftwareFuse const> const& powerFuse,
      Vek::Ptr<Power::SoftwareFuse> const& powerFuseEjector,
      Vek::Ptr<Hardware::PciDeviceStatusDir const> const& pciDeviceStatusDir,
      Vek::Ptr<Vek::Clock const> const& clock,
      Vek::Ptr<Statra::EntityManager> const& entityManager);
  // Both retire the driver and leave its card and its pipe as they are.
  Vek::Ptr<PcieCardDriver> pcieCardDriverDel(Vek::Name const& name);
  void pcieCardDriverDelAll();

  // The reactor has no watchers to tell of a change in its collections.
  void hardResetCountNotify(Vek::Name const&) {}
  void pcieCardDriverNotify(Vek::Name const&) {}

 protected:
  ~ConfigReactor() override;

 private:
  void forEachReactor(ReactorVisitor const& visit) const override;

  void addCard(Vek::Ptr<Hardware::Card::PcieCardConfig> const& card);
  void removeCard(Vek::Name const& name);
  void retireDriver(Vek::Name const& name);
  Vek::Ptr<Hardware::Card::CardStatus> statusEntryFor(Hardware::Card::PcieCardConfig const& card);

  Vek::Ptr<HardResetCount> newHardResetCount(Vek::Name const& name);
  template <class... Args>
  Vek::Ptr<PcieCardDriver> newPcieCardDriver(Args const&... args);

  Vek::ReactorSlot<VekConfig, Vek::FirstAttachment::runsHandler> config_;
  Vek::Ptr<Hardware::Card::Status> status_;
  Vek::Ptr<Power::SoftwareFuse const> powerFuse_;
  Vek::Ptr<Power::SoftwareFuse> powerFuseEjector_;
  Vek::Ptr<Hardware::PciDeviceStatusDir const> pciDeviceStatusDir_;
  Vek::Ptr<Statra::EntityManager> entityManager_;
  Vek::Ptr<Hardware::ModularSystem::Config const> modularSystemConfigSlot_;
  Vek::Ptr<Hardware::PcieSwitch::PcieSwitchConfigDir> supePciConfig_;
  CountMap hardResetCount_;
  DriverMap pcieCardDriver_;
  Vek::Seconds nextEarliestPoweronTime_ = 0.0;
};

}  // namespace Bayward
