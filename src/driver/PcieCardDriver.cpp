// A driver's life: what it takes from the card's configuration, its start, and its end.
#include "driver/PcieCardDriver.h"

#include <cstdlib>

#include "agent/ConfigReactor.h"
#include "agent/Required.h"

namespace Bayward {

PcieCardDriver::PcieCardDriver(Vek::Ptr<Vek::ActivityConfig> vekFwkActivity,
                               CardConfigPtr const& config,
                               Vek::Ptr<Hardware::Card::CardStatus> const& status,
                               FusePtr const& powerFuse,
                               Vek::Ptr<Power::SoftwareFuse> powerFuseEjector,
                               DeviceDirPtr pciDeviceStatusDir, ClockPtr const& clock,
                               Vek::Ptr<Statra::EntityManager> entityManager,
                               ConfigReactor* configReactor)
    : vekFwkActivity_(std::move(vekFwkActivity)),
      status_(required(status, "status", "PcieCardDriver")),
      powerFuseEjector_(std::move(powerFuseEjector)),
      pciDeviceStatusDir_(std::move(pciDeviceStatusDir)),
      entityManager_(std::move(entityManager)),
      configReactor_(configReactor) {
  newClock(required(clock, "clock", "PcieCardDriver"));
  if (powerFuse) newPowerFuse(powerFuse);
  if (config) {
    newConfig(config)->mirrorEverything();
    takePins(*config);
  }
  handleInitialized();
}

// Pins are soldered on: unlike the rest of the configuration, they are not followed.
void PcieCardDriver::takePins(Hardware::Card::PcieCardConfig const& card) {
  powerGoodPinConfigIs(card.powerGoodPin.config);
  tempAlertPinConfigIs(card.tempAlertPin.config);
  clkResetPinConfigIs(card.clkResetPin.config);
  fpgaResetPinConfigIs(card.fpgaResetPin.config);
  ecbOn1PinConfigIs(card.ecbOn1Pin.config);
  ecbOn2PinConfigIs(card.ecbOn2Pin.config);
  pcieResetPinConfigIs(card.pcieResetPin.config);
  port1UpstreamPinConfigIs(card.port1UpstreamPin.config);
  pcieFatalErrPinConfigIs(card.pcieFatalErrPin.config);
  fpgaProgramPinConfigIs(card.fpgaProgramPin.config);
  ejectorClosedPinConfigIs(card.ejectorClosedPin.config);
  dpmAlertPinConfigIs(card.dpmAlertPin.config);
  smbusEnablePinConfigIs(card.smbusEnablePin.config);
  powerCyclePinConfigIs(card.powerCyclePin.config);

  powerGoodPinStatusIs(card.powerGoodPin.status);
  tempAlertPinStatusIs(card.tempAlertPin.status);
  clkResetPinStatusIs(card.clkResetPin.status);
  fpgaResetPinStatusIs(card.fpgaResetPin.status);
  ecbOn1PinStatusIs(card.ecbOn1Pin.status);
  ecbOn2PinStatusIs(card.ecbOn2Pin.status);
  pcieResetPinStatusIs(card.pcieResetPin.status);
  port1UpstreamPinStatusIs(card.port1UpstreamPin.status);
  pcieFatalErrPinStatusIs(card.pcieFatalErrPin.status);
  ejectorClosedPinStatusIs(card.ejectorClosedPin.status);
  dpmAlertPinStatusIs(card.dpmAlertPin.status);
  smbusEnablePinStatusIs(card.smbusEnablePin.status);
}

void PcieCardDriver::handleInitialized() {
  deadlineIs(Vek::never);
  initializedIs(true);
  supePciConfigIs(mountedPortResetter(false)->supePciConfig());
  if (supePciConfig_) findSupeDownstreamBridge();
  if (inSimulation()) softwareTimeoutIs(simulationTimeout());
  mirrorDaughterCards();
  handleState();
  setupRequestPipe();
}

bool PcieCardDriver::inSimulation() { return std::getenv("SIMULATION_VMID") != nullptr; }

void PcieCardDriver::doCleanup() {
  deadlineIs(Vek::never);
  cleanupRequestPipe();
}

// The hardware is left as it is, so that restarting the agent takes no card out of service.
PcieCardDriver::~PcieCardDriver() {
  vekDoZombieReactors(true);
  upgradableFpgaSmDelAll();
  fpgaReconfigSmDelAll();
  supePciePortResetterDel();
  delayLogSmDel();
}

bool PcieCardDriver::vekInService() const { return Vek::inServiceUnder(*this, configReactor_); }

// The card stays as it is, for the driver that takes it over. The FPGAs' machines are not switched
// with the reactors, so they go: they would flash the card under its next driver.
void PcieCardDriver::vekRetire() {
  configReactor_ = nullptr;
  ReactorOwner::vekRetire();
  upgradableFpgaSmDelAll();
  fpgaReconfigSmDelAll();
}

void PcieCardDriver::forEachReactor(ReactorVisitor const& visit) const {
  Vek::forEachReactorOf(visit, config_, powerFuse_, powerControllerStatus_, pointOfLoadStatus_,
                        pciFpgaStatus_, partialReconfigStatus_, powerGoodPinStatus_,
                        tempAlertPinStatus_, clkResetPinStatus_, fpgaResetPinStatus_,
                        ecbOn1PinStatus_, ecbOn2PinStatus_, pcieResetPinStatus_,
                        pcieFatalErrPinStatus_, ejectorClosedPinStatus_, dpmAlertPinStatus_,
                        smbusEnablePinStatus_, pcieSwitchStatus_, clock_, fileDescriptor_);
}

void PcieCardDriver::hasNotificationActiveIs(bool on) {
  if (on == hasNotificationActive()) return;
  ReactorOwner::hasNotificationActiveIs(on);
  if (delayLogSm_) delayLogSm_->hasNotificationActiveIs(on);
}

void PcieCardDriver::vekFwkActivityIs(Vek::Ptr<Vek::ActivityConfig> const& activity) {
  if (activity == vekFwkActivity_) return;
  vekFwkActivity_ = activity;
  forEachReactor([&](NotifieeConst& reactor) { reactor.vekFwkActivityIs(activity); });
}

// The quote at the end is part of the text that clients know.
void PcieCardDriver::refuseEmptyMember(Vek::String8 const& parameter, char const* attribute) {
  Vek::throwRangeException(
      Vek::format("null %s parameter to mutator for Bayward::PcieCardDriver::%s not allowed\"",
                  parameter, attribute));
}

}  // namespace Bayward
