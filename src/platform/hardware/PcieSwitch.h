// PCIe switches, on the cards and on the supervisors, with their bridges and the links between.
#pragma once

#include "platform/hardware/PciDevice.h"

namespace Hardware::PcieSwitch {

// One end of a link, named for the link.
class PortRecord : public Vek::Entity {
 public:
  PortRecord(Vek::Name link, std::uint8_t cellId) : Entity(std::move(link)), cellId_(cellId) {}
  // The supervisor that is wired to this port.
  std::uint8_t cellId() const { return cellId_; }

 private:
  std::uint8_t cellId_;
};

// On a supervisor, named for its link. On a card, the table lists a link to each supervisor.
class Port : public Vek::Entity {
 public:
  static constexpr std::uint8_t noPort = 255;

  using Entity::Entity;

  std::map<std::uint8_t, Vek::Ptr<PortRecord const>> portTable;
};

class BridgeStatus : public Vek::Entity {
 public:
  using Entity::Entity;

  Vek::Ptr<Port const> port;
};

class PcieSwitchStatus : public Vek::Typed<PcieSwitchStatus> {
 public:
  static constexpr Vek::AttributeId ntModeConfiguredId = 260;
  static constexpr Vek::AttributeId inServiceId = 261;

  class NotifieeConst : public Vek::NotifieeOf<PcieSwitchStatus> {
   public:
    virtual void onNtModeConfigured() {}
    virtual void onInService() {}
  };

  using Typed::Typed;

  bool ntModeConfigured() const { return ntModeConfigured_; }
  void ntModeConfiguredIs(bool on) {
    update(ntModeConfigured_, on, ntModeConfiguredId, &NotifieeConst::onNtModeConfigured);
  }
  bool inService() const { return inService_; }
  void inServiceIs(bool on) { update(inService_, on, inServiceId, &NotifieeConst::onInService); }

  Vek::RbTreeMap<BridgeStatus const> bridge;

 private:
  bool ntModeConfigured_ = false;
  bool inService_ = false;
};

class BridgeConfig : public Vek::Typed<BridgeConfig> {
 public:
  static constexpr Vek::AttributeId enabledId = 258;
  static constexpr Vek::AttributeId disableDownstreamPortId = 259;
  static constexpr Vek::AttributeId resetBridgeId = 260;

  using Typed::Typed;

  bool enabled() const { return enabled_; }
  void enabledIs(bool on) { update(enabled_, on, enabledId); }
  bool disableDownstreamPort() const { return disableDownstreamPort_; }
  void disableDownstreamPortIs(bool on) {
    update(disableDownstreamPort_, on, disableDownstreamPortId);
  }
  // The number of resets asked for so far.
  std::uint32_t resetBridge() const { return resetBridge_; }
  void resetBridgeInc(std::uint32_t count) {
    update(resetBridge_, resetBridge_ + count, resetBridgeId);
  }

  // The card behind a supervisor's bridge, where the platform knows it.
  Vek::Name cardName;
  Vek::Ptr<Fru::Ham const> ham;

 private:
  bool enabled_ = true;
  bool disableDownstreamPort_ = false;
  std::uint32_t resetBridge_ = 0;
};

class PcieSwitchConfig : public Vek::Typed<PcieSwitchConfig> {
 public:
  static constexpr Vek::AttributeId inResetId = 258;

  using Typed::Typed;

  bool inReset() const { return inReset_; }
  void inResetIs(bool on) { update(inReset_, on, inResetId); }

  Vek::Name upstreamBridgeName;
  Vek::RbTreeMap<BridgeConfig> bridge;
  Vek::Ptr<PcieSwitchStatus const> status;

 private:
  bool inReset_ = true;
};

class PcieSwitchConfigDir : public Vek::Typed<PcieSwitchConfigDir> {
 public:
  using Typed::Typed;

  Vek::RbTreeMap<PcieSwitchConfig> pcieSwitchConfig;
};

}  // namespace Hardware::PcieSwitch
