// The watchers through which a card driver hears of the world. The driver gives each its name.
//
// Pins, flags and requests are deferred to the driver's activity, and their handlers read the
// current values, so changes that pile up lose nothing. The configuration's collections and the
// states of their members are heard at once: there every single change counts.
#pragma once

#include "platform/hardware/CardConfig.h"
#include "platform/hardware/SoftwareFuse.h"
#include "platform/vek/FileDescriptor.h"
#include "platform/vek/Reactor.h"

namespace Bayward {

class PcieCardDriver;

template <auto handler>
class PinReactor : public Vek::AttributeReactor<Hardware::Gpio::PinStatus::NotifieeConst,
                                                Hardware::Gpio::PinStatus::valueId, handler> {
 public:
  using PinReactor::AttributeReactor::AttributeReactor;
  void onValue() override { this->changed(); }
};

template <auto handler>
class ReadableReactor
    : public Vek::AttributeReactor<Vek::FileDescriptor::Notifiee,
                                   Vek::FileDescriptor::readableCountId, handler> {
 public:
  using ReadableReactor::AttributeReactor::AttributeReactor;
  void onReadableCount() override { this->changed(); }
};

template <auto handler>
class SwitchStatusReactor
    : public Vek::Reactor<PcieCardDriver, Hardware::PcieSwitch::PcieSwitchStatus::NotifieeConst> {
 public:
  using Reactor::Reactor;

  void onNtModeConfigured() override { deferOrReact(Watched::ntModeConfiguredId, handler); }
  void onInService() override { deferOrReact(Watched::inServiceId, handler); }
  void handleNotification(Vek::ActivityConfig* activity) override {
    replay(activity, hook(Watched::ntModeConfiguredId, &SwitchStatusReactor::onNtModeConfigured),
           hook(Watched::inServiceId, &SwitchStatusReactor::onInService));
  }

 private:
  void handleNewNotifier() override { react(handler); }
};

// In FuseRequests.cpp.
class PowerFuseReactor : public Vek::Reactor<PcieCardDriver, Power::SoftwareFuse::NotifieeConst> {
 public:
  using Reactor::Reactor;

  void onPowerOffRequested(Vek::String8 const& key) override;
  void onPowerOffRequested() override;
  void onPowerOffReady(Vek::String8 const& key) override;
  // Nobody can tell whose readiness this stands for; the driver's deadline ends that wait.
  void onPowerOffReady() override {}
  void onPowerCycleRequested(Vek::String8 const& key) override;
  void onPowerCycleRequested() override;
  void handleNotification(Vek::ActivityConfig* activity) override;

 private:
  void handleNewNotifier() override;

  PendingKey<Vek::String8> powerOff_, powerOffReady_, powerCycle_;
};

// In ConfigFollower.cpp.
class CardConfigReactor
    : public Vek::Reactor<PcieCardDriver, Hardware::Card::PcieCardConfig::Notifiee> {
 public:
  using Reactor::Reactor;

  // Hands the driver the configuration's five collections and its PCIe switch.
  void mirrorEverything();

  void onPcieSwitchConfig() override;
  void onPcieSwitchStatus() override;
  void onPowerControllerConfig(Vek::Name const& name) override;
  void onPowerControllerConfigvekImmediate() override;
  void onPowerControllerStatus(Vek::Name const& name) override;
  void onPowerControllerStatusvekImmediate() override;
  void onPointOfLoadStatus(Vek::Name const& name) override;
  void onPointOfLoadStatusvekImmediate() override;
  void onPciFpgaStatus(Vek::Name const& name) override;
  void onPciFpgaStatusvekImmediate() override;
  void onPartialReconfigStatus(Vek::Name const& name) override;
  void onPartialReconfigStatusvekImmediate() override;

  void onDaughterCardConfig(Vek::Name const& name) override;
  void onDaughterCardConfig() override;
  void onDaughterCardConfigvekImmediate() override { onDaughterCardConfig(); }
  void onReady() override;
  void onPcieReady() override;
  void handleNotification(Vek::ActivityConfig* activity) override;

 private:
  void handleNewNotifier() override;

  template <class Source, class Mirror>
  void follow(Source Watched::*source, Mirror PcieCardDriver::*mirror, Vek::Name const& name);
  template <class Source, class Mirror>
  void resynchronise(Source Watched::*source, Mirror PcieCardDriver::*mirror);

  PendingKey<Vek::Name> daughterCard_;
};

// The reactor on one member of a status collection. The handler is its own, not the driver's.
template <class Status>
class ElementReactor : public Vek::Reactor<PcieCardDriver, typename Status::NotifieeConst> {
 public:
  using ElementReactor::Reactor::Reactor;

 protected:
  void changed() {
    this->react([this](PcieCardDriver& driver) { handle(driver); });
  }

 private:
  void handleNewNotifier() override { changed(); }
  virtual void handle(PcieCardDriver& driver) = 0;
};

// These two are in HealthReactions.cpp.
class PowerControllerReactor : public ElementReactor<Hardware::PowerController::ControllerStatus> {
 public:
  using ElementReactor::ElementReactor;
  void onControllerState() override { changed(); }

 private:
  void handle(PcieCardDriver& driver) override { handlePowerControllerStatus(driver); }
  void handlePowerControllerStatus(PcieCardDriver& driver);
};

class PointOfLoadReactor : public ElementReactor<Hardware::PowerController::ControllerStatus> {
 public:
  using ElementReactor::ElementReactor;
  void onControllerState() override { changed(); }

 private:
  void handle(PcieCardDriver& driver) override { handlePointOfLoadStatus(driver); }
  void handlePointOfLoadStatus(PcieCardDriver& driver);
};

// These two are in FpgaSteps.cpp.
class FpgaStatusReactor : public ElementReactor<Hardware::Fpga::PciFpgaStatus> {
 public:
  using ElementReactor::ElementReactor;
  void onUpgradeState() override { changed(); }

 private:
  void handle(PcieCardDriver& driver) override { handlePciFpgaStatusUpgradeState(driver); }
  void handlePciFpgaStatusUpgradeState(PcieCardDriver& driver);
};

class ReconfigStatusReactor : public ElementReactor<Hardware::Xilinx::PartialReconfigStatus> {
 public:
  using ElementReactor::ElementReactor;
  void onReconfigState() override { changed(); }

 private:
  void handle(PcieCardDriver& driver) override { handlePartialReconfigStatus(driver); }
  void handlePartialReconfigStatus(PcieCardDriver& driver);
};

}  // namespace Bayward
