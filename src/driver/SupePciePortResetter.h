// Resets or disables the bridge of this supervisor that leads to a card. It finds that bridge by
// following the cable: from the card's upstream port to the supervisor's port on the same link.
#pragma once

#include "platform/hardware/PcieSwitch.h"
#include "platform/statra/EntityManager.h"

namespace Bayward {

class PcieCardDriver;

class SupePciePortResetter : public Statra::Mounter {
 public:
  using Notifiee = Vek::WritingNotifiee<SupePciePortResetter>;
  using SwitchDirPtr = Vek::Ptr<Hardware::PcieSwitch::PcieSwitchConfigDir>;

  // Defined in introspection/Types.h.
  class _Type;
  class GenericIf_;
  static Vek::VekType* _fwkType();
  Vek::VekType* fwkType() const override { return _fwkType(); }

  SupePciePortResetter(Vek::Name name, PcieCardDriver* pcieCardDriver, bool powerOffInProgress);

  // Mounts the supervisor's switches. Callers rely on the mount being complete when this returns.
  void init(Vek::Ptr<Statra::EntityManager> const& entityManager);
  void doMountsComplete(Statra::MountStatus mountStatus,
                        Vek::Ptr<Statra::EntityManager> const& entityManager) override;

  // Disables the port when a power-off is in progress, and otherwise resets the bridge.
  void resetStuckDownstreamSupePort();

  bool vekInService() const override;
  void vekRetire() override;

  PcieCardDriver* pcieCardDriver() const { return pcieCardDriver_.get(); }
  bool powerOffInProgress() const { return powerOffInProgress_; }
  SwitchDirPtr supePciConfig() const { return supePciConfig_; }
  void supePciConfigIs(SwitchDirPtr const& dir);

 private:
  Vek::Ptr<Hardware::PcieSwitch::PortRecord const> findUpstreamLink() const;
  Vek::Ptr<Hardware::PcieSwitch::BridgeConfig> findBridgeOn(Vek::Name const& link) const;
  std::nullptr_t missing(Vek::String8 const& what) const;

  Vek::BackPtr<PcieCardDriver> pcieCardDriver_;
  SwitchDirPtr supePciConfig_;
  bool powerOffInProgress_;
};

}  // namespace Bayward
