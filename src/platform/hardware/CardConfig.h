// The cards of the chassis as the platform describes them. Plain members are set before a
// configuration is published; what can change afterwards notifies.
#pragma once

#include "platform/hardware/Fpga.h"
#include "platform/hardware/Gpio.h"
#include "platform/hardware/PcieSwitch.h"
#include "platform/hardware/PowerController.h"

namespace Hardware::DaughterCard {

class DaughterCardConfig : public Vek::Entity {
 public:
  using Entity::Entity;
};

}  // namespace Hardware::DaughterCard

namespace Hardware::Card {

class CardConfig : public Vek::Entity {
 public:
  static constexpr Vek::AttributeId daughterCardConfigId = 262;

  class NotifieeConst : public Vek::NotifieeOf<CardConfig> {
   public:
    virtual void onDaughterCardConfig(Vek::Name const&) {}
    virtual void onDaughterCardConfig() {}
    virtual void onDaughterCardConfigvekImmediate() {}
  };

  using Entity::Entity;

  // Differs from one insertion to the next, so that a stale status entry can be told.
  std::uint32_t statusNumber = 0;
  Vek::String8 model;
  Vek::String8 revision;
  Vek::String8 serialNumber;

  Vek::Members<DaughterCard::DaughterCardConfig const, NotifieeConst> daughterCardConfig{
      *this, daughterCardConfigId, &NotifieeConst::onDaughterCardConfig,
      &NotifieeConst::onDaughterCardConfigvekImmediate};
};

class PcieCardConfig : public Vek::Typed<PcieCardConfig, CardConfig> {
 public:
  enum : Vek::AttributeId {
    pcieSwitchConfigId = 412,
    pcieSwitchStatusId,
    powerControllerConfigId,
    powerControllerStatusId,
    pointOfLoadStatusId,
    pciFpgaStatusId,
    partialReconfigStatusId,
    readyId = 425,
    pcieReadyId = 427,
  };

  class NotifieeConst : public Vek::NotifieeOf<PcieCardConfig, CardConfig::NotifieeConst> {
   public:
    virtual void onPcieSwitchConfig() {}
    virtual void onPcieSwitchStatus() {}
    virtual void onPowerControllerConfig(Vek::Name const&) {}
    virtual void onPowerControllerConfigvekImmediate() {}
    virtual void onPowerControllerStatus(Vek::Name const&) {}
    virtual void onPowerControllerStatusvekImmediate() {}
    virtual void onPointOfLoadStatus(Vek::Name const&) {}
    virtual void onPointOfLoadStatusvekImmediate() {}
    virtual void onPciFpgaStatus(Vek::Name const&) {}
    virtual void onPciFpgaStatusvekImmediate() {}
    virtual void onPartialReconfigStatus(Vek::Name const&) {}
    virtual void onPartialReconfigStatusvekImmediate() {}
    virtual void onReady() {}
    virtual void onPcieReady() {}
  };
  using Notifiee = Vek::WritingNotifiee<PcieCardConfig>;

  using Typed::Typed;

  // The standby power domain is up.
  bool ready() const { return ready_; }
  void readyIs(bool on) { update(ready_, on, readyId, &NotifieeConst::onReady); }

  // The pre-main power domain is up. The generation rises by one each time it comes up.
  bool pcieReady() const { return pcieReady_; }
  void pcieReadyIs(bool on) { update(pcieReady_, on, pcieReadyId, &NotifieeConst::onPcieReady); }
  std::uint32_t pcieReadyGenerationId = 0;

  Vek::Ptr<PcieSwitch::PcieSwitchConfig> pcieSwitchConfig() const { return pcieSwitchConfig_; }
  void pcieSwitchConfigIs(Vek::Ptr<PcieSwitch::PcieSwitchConfig> const& config) {
    update(pcieSwitchConfig_, config, pcieSwitchConfigId, &NotifieeConst::onPcieSwitchConfig);
  }
  Vek::Ptr<PcieSwitch::PcieSwitchStatus const> pcieSwitchStatus() const {
    return pcieSwitchStatus_;
  }
  void pcieSwitchStatusIs(Vek::Ptr<PcieSwitch::PcieSwitchStatus const> const& status) {
    update(pcieSwitchStatus_, status, pcieSwitchStatusId, &NotifieeConst::onPcieSwitchStatus);
  }

  // The switch is configured before the controller device leaves reset.
  bool ordoPciHotpluggable = false;
  // A card that keeps failing may be hard-reset.
  bool powerCycleStandbyDomainOnFailure = false;

  Gpio::Pin powerGoodPin, tempAlertPin, clkResetPin, fpgaResetPin, ecbOn1Pin, ecbOn2Pin,
      pcieResetPin, port1UpstreamPin, pcieFatalErrPin, fpgaProgramPin, ejectorClosedPin,
      dpmAlertPin, smbusEnablePin, powerCyclePin;

  Vek::Members<PowerController::ControllerConfig, NotifieeConst> powerControllerConfig{
      *this, powerControllerConfigId, &NotifieeConst::onPowerControllerConfig,
      &NotifieeConst::onPowerControllerConfigvekImmediate};
  Vek::Members<PowerController::ControllerStatus const, NotifieeConst> powerControllerStatus{
      *this, powerControllerStatusId, &NotifieeConst::onPowerControllerStatus,
      &NotifieeConst::onPowerControllerStatusvekImmediate};
  Vek::Members<PowerController::ControllerStatus const, NotifieeConst> pointOfLoadStatus{
      *this, pointOfLoadStatusId, &NotifieeConst::onPointOfLoadStatus,
      &NotifieeConst::onPointOfLoadStatusvekImmediate};

  // A configuration and a status of the same name belong together.
  Vek::RbTreeMap<Fpga::PciFpgaConfig const> pciFpgaConfig;
  Vek::Members<Fpga::PciFpgaStatus, NotifieeConst> pciFpgaStatus{
      *this, pciFpgaStatusId, &NotifieeConst::onPciFpgaStatus,
      &NotifieeConst::onPciFpgaStatusvekImmediate};
  Vek::RbTreeMap<Xilinx::PartialReconfigConfig> partialReconfigConfig;
  Vek::Members<Xilinx::PartialReconfigStatus, NotifieeConst> partialReconfigStatus{
      *this, partialReconfigStatusId, &NotifieeConst::onPartialReconfigStatus,
      &NotifieeConst::onPartialReconfigStatusvekImmediate};

 private:
  bool ready_ = false;
  bool pcieReady_ = false;
  Vek::Ptr<PcieSwitch::PcieSwitchConfig> pcieSwitchConfig_;
  Vek::Ptr<PcieSwitch::PcieSwitchStatus const> pcieSwitchStatus_;
};

// Puts Fabric2 before Fabric10, as they sit in the chassis.
struct BySlot {
  bool operator()(Vek::Name const& a, Vek::Name const& b) const {
    return a.size() != b.size() ? a.size() < b.size() : a < b;
  }
};

class Config : public Vek::Typed<Config> {
 public:
  static constexpr Vek::AttributeId pcieCardConfigId = 258;

  class NotifieeConst : public Vek::NotifieeOf<Config> {
   public:
    virtual void onPcieCardConfig(Vek::Name const&) {}
    virtual void onPcieCardConfigvekImmediate() {}
  };
  using Notifiee = Vek::WritingNotifiee<Config>;

  using Typed::Typed;

  Vek::Members<PcieCardConfig, NotifieeConst, BySlot> pcieCardConfig{
      *this, pcieCardConfigId, &NotifieeConst::onPcieCardConfig,
      &NotifieeConst::onPcieCardConfigvekImmediate};
};

}  // namespace Hardware::Card

namespace Hardware::ModularSystem {

// Named for the card in the slot. Either switch makes the card's request pipe deaf.
class SlotConfig : public Vek::Entity {
 public:
  using Entity::Entity;

  bool powerCycleInhibited = false;
  bool underMaintenance = false;
};

class Config : public Vek::Typed<Config> {
 public:
  using Typed::Typed;

  Vek::HashMap<SlotConfig const> slotConfig;
};

}  // namespace Hardware::ModularSystem
