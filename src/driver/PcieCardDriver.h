// The driver of one PCIe card: it takes the card through its power sequence, watches its health and
// serves requests. Each group of operations below names the file that holds it.
#pragma once

#include "driver/CardPipePowerCycleLogSm.h"
#include "driver/Holders.h"
#include "driver/Reactors.h"
#include "driver/SupePciePortResetter.h"
#include "fpga/UpgradableFpgaSm.h"
#include "platform/hardware/CardStatus.h"
#include "platform/hardware/FpgaReconfigSm.h"
#include "platform/vek/Log.h"

namespace Bayward {

// Keeps one state, state_, which the card's answers push forward. An entry action works on the
// hardware, a reactor later calls the matching handle method, and that method checks state_ and
// sets the next state; when no answer comes, the clock's deadline leads to handleTimeout. Entities
// in a ReactorSlot or ReactorMap call back into the driver, while those in plain pointers or
// OrderedEntities are just held. The constructor attaches the clock, the fuse, the configuration
// and the pins before handleInitialized starts the machine, because the first entry action may
// need them.
class ConfigReactor;

// The configuration, the fuse and any pin may be absent, so a method has to test what it uses.
// Without a configuration name() is empty, and the keyed requests compare their key with that.
class PcieCardDriver : public Vek::ReactorOwner {
 public:
  // The reactions compare states by number, so the order matters.
  enum DriverState : std::uint32_t {
    // The value before handleInitialized has run. Like the next state it ignores power-off
    // requests, which are dropped for states up to waitForStandbyDomainConfig.
    unknown,
    // Left for readyToPowerOn once the configuration is ready and the power-good pin has both its
    // config and its status.
    waitForStandbyDomainConfig,
    // A resting state: a notice that finds power enabled moves the card from here to bringUp.
    readyToPowerOn,
    // The common way in for a first power-on, a power cycle and a restart after powerFailed.
    bringUp,
    // Waits for pcieReady to drop, then expects the next generation. If the generation is 7 when
    // it drops, only a pcieReady of generation 8 ends the later wait.
    waitForNoPreMainPowerDomainConfig,
    // The ECBs may be switched off only after the controllers are off. This is also the first
    // state in which a failed power controller is acted on.
    waitForPowerControllerInBringup,
    // Waits for the same answer as the state before, but ends in poweredOffReadyToBeTurnedOn
    // instead of going on with the bring-up.
    waitForPowerControllerInPoweredOffByUser,
    // Left when allEcbPins(false) holds, so two ECBs that disagree keep the card here.
    waitAfterEcbOff,
    waitToPowerOn,
    // Left when allEcbPins(true) holds.
    ecbOn,
    // From here up to poweredOn a low power-good pin means an outage. A point of load that fails
    // in this state is a failed power-on; one that fails later is lost power.
    waitForPointOfLoadsToPowerOn,
    // The same dividing line for the power controllers. It is left when the ECBs are on,
    // power-good is high and each controller reports on.
    turnOnPowerController,
    // Left when the SMBus enable pin reads high.
    enableSmbus,
    // Left on a pcieReady of the expected generation; a card with a PCIe switch also needs its
    // signals, see pcieSignalsPresent.
    waitForPreMainPowerDomainConfig,
    waitForPcieAndOrdo,
    // Left when the clock reset pin reads low, which is the released level of the reset pins here.
    takePciePllOutOfReset,
    waitForPciePllToLock,
    // The successor depends on ordoPciHotpluggable: a hot-pluggable Ordo lets the switch go first,
    // any other Ordo leaves reset first. A fatal PCIe error seen in this state is only traced.
    takePcieOutOfReset,
    // Numbers follow the hot-pluggable order, 17, 18, 19, 20. For any other card the steps run 17,
    // 19, 18, 20, so a comparison between this state and the next does not tell which one came
    // first.
    setPcieSwitchConfigAsReadyToBeConfigured,
    takeOrdoOutOfReset,
    runFpgaUpgrade,
    runFpgaReconfig,
    runMbConfig,
    // Number 23, the upper end of the range in which handlePower watches power-good. States after
    // it are not steps of the bring-up.
    poweredOn,
    // Not reached through the user alone: a fatal PCIe error and the end of a temperature alert
    // lead here too.
    poweredOffByUser,
    // The controllers and the ECBs are off, and a notice that finds power enabled starts bringUp.
    poweredOffReadyToBeTurnedOn,
    // Power is still on while the fuse is awaited; handlePowerOffReady moves on only from this
    // state.
    aboutToBePoweredOff,
    resetPcieAndPellams,
    // Left by a notice that finds power enabled or by a fresh power-cycle request, both to
    // bringUp.
    powerFailed,
    hardReset,
    // Left for poweredOffByUser when the alert pin reads low.
    tooHotToBePoweredOn,
    // Entered when power that was already up is lost. Its number lies above poweredOn, so a
    // power-good pin that stays low does not enter it again.
    waitToLogPowerOutage,
  };

  enum EjectorHandleState : std::uint32_t {
    ejectorHandleOpen,
    ejectorHandleClosed,
    ejectorHandleUnknown,
  };

  // Each raises the range exception for what is not a value of its enumeration.
  static DriverState DriverStateInstance(unsigned number);
  // The names accepted are those of the enumerators.
  static DriverState DriverStateInstance(Vek::String8 const& name);
  static EjectorHandleState EjectorHandleStateInstance(unsigned number);
  static EjectorHandleState EjectorHandleStateInstance(Vek::String8 const& name);

  // Defined in introspection/Types.h.
  class _Type;
  class GenericIf_;
  using DriverState_GenericIf_ = Vek::ValueIf<DriverState>;
  using EjectorHandleState_GenericIf_ = Vek::ValueIf<EjectorHandleState>;
  static Vek::VekType* _fwkType();
  static Vek::VekType* _fwkType_DriverState();
  static Vek::VekType* _fwkType_EjectorHandleState();
  Vek::VekType* fwkType() const override { return _fwkType(); }

  // One hour, in seconds.
  static constexpr Vek::Seconds fpgaUpgradeTimeout() { return 3600.0; }
  static constexpr Vek::Seconds reconfigTimeout() { return 1800.0; }
  static constexpr Vek::Seconds cardRemovalTimeout() { return 30.0; }
  // Five times the default of 60 seconds; handleInitialized puts it into softwareTimeout_ when the
  // agent runs in a simulation.
  static constexpr Vek::Seconds simulationTimeout() { return 300.0; }

  using CardState = Hardware::Card::CardStatus::CardState;
  using CardConfigPtr = Vek::Ptr<Hardware::Card::PcieCardConfig>;
  using FusePtr = Vek::Ptr<Power::SoftwareFuse const>;
  using ClockPtr = Vek::Ptr<Vek::Clock const>;
  using DescriptorPtr = Vek::Ptr<Vek::FileDescriptor>;
  using Output = Vek::Ptr<Hardware::Gpio::PinConfig>;
  using Input = Vek::Ptr<Hardware::Gpio::PinStatus const>;
  using ControllerConfigPtr = Vek::Ptr<Hardware::PowerController::ControllerConfig>;
  using ControllerStatusPtr = Vek::Ptr<Hardware::PowerController::ControllerStatus const>;
  using FpgaStatusPtr = Vek::Ptr<Hardware::Fpga::PciFpgaStatus const>;
  using ReconfigStatusPtr = Vek::Ptr<Hardware::Xilinx::PartialReconfigStatus const>;
  using DeviceDirPtr = Vek::Ptr<Hardware::PciDeviceStatusDir const>;
  using SwitchConfigPtr = Vek::Ptr<Hardware::PcieSwitch::PcieSwitchConfig>;
  using SwitchStatusPtr = Vek::Ptr<Hardware::PcieSwitch::PcieSwitchStatus const>;
  using SwitchDirPtr = Vek::Ptr<Hardware::PcieSwitch::PcieSwitchConfigDir>;
  using BridgePtr = Vek::Ptr<Hardware::PcieSwitch::BridgeConfig>;

  // ---- Life (PcieCardDriver.cpp)

  // The power sequence has begun when this returns. `status` and `clock` are required.
  PcieCardDriver(Vek::Ptr<Vek::ActivityConfig> vekFwkActivity, CardConfigPtr const& config,
                 Vek::Ptr<Hardware::Card::CardStatus> const& status, FusePtr const& powerFuse,
                 Vek::Ptr<Power::SoftwareFuse> powerFuseEjector, DeviceDirPtr pciDeviceStatusDir,
                 ClockPtr const& clock, Vek::Ptr<Statra::EntityManager> entityManager,
                 ConfigReactor* configReactor);
  static constexpr Vek::Factory<PcieCardDriver> PcieCardDriverIs{};

  // The activity and the owner are not among the arguments that are compared.
  template <class... Args>
  bool builtFrom(Args const&... args) const {
    // The arguments must be these seven, in this order, because the tuples are compared element by
    // element. One difference is enough to make the answer false.
    return std::tuple(config(), status_, powerFuse(), powerFuseEjector_, pciDeviceStatusDir_,
                      clock(), entityManager_) == std::tie(args...);
  }

  // The order matters: the port resetter supplies supePciConfig_, from which the supervisor's
  // bridge is found, and the timeout is adapted to a simulation before handleState can use it. The
  // request pipe opens last, when the machine already has a state.
  void handleInitialized();
  // Stops the deadline and closes the request pipe, and changes no pin.
  void doCleanup();
  // Does nothing if the setting is unchanged. The pipe's log machine is no reactor of
  // forEachReactor, so it is switched separately.
  void hasNotificationActiveIs(bool on) override;
  bool vekInService() const override;
  // Lets go of the configuration reactor first, so the driver no longer counts as being in service
  // under it while the rest is taken down.
  void vekRetire() override;
  // Hands the activity to all that forEachReactor visits; a repeated activity is ignored.
  void vekFwkActivityIs(Vek::Ptr<Vek::ActivityConfig> const& activity);

  // ---- The state machine (PowerSequence.cpp, PowerFailure.cpp)

  // The new state's entry action runs inside these, so a change of state is a caller's last step.
  void doSetState(DriverState newState);
  void stateIs(DriverState newState);
  // Called at the end of construction to set the machine going from its initial state.
  void handleState();
  // The clock's reactor calls this when the deadline is reached.
  void handleTimeout();
  void handlePowerFailed();

  // ---- The hardware's answers and alarms (HealthReactions.cpp)

  void handleStandbyDomainConfigReady();
  // Serves two waits: first for pcieReady to be down, then for it to come back with the expected
  // generation.
  void handlePreMainPowerDomainConfigReady();
  // Shared by the power-good, DPM alert and both ECB pins and by the power controllers. It does
  // not learn which of them called, so it decides by state_ and reads all it needs afresh.
  void handlePower();
  // Moves on only when no point of load is found that is not on; with none at all, that holds at
  // once.
  void handlePointOfLoadStatus();
  void handleSmbusEnable();
  void handleClkReset();
  void handlePcieReset();
  // A card without an FPGA reset pin counts as out of reset, so the step passes immediately.
  void handleOrdoReset();
  void handlePcieSwitchStatus();
  // Also called from handlePower once the ECBs are on, because a high pin is ignored while they
  // are off. A card whose ECBs cannot be switched is only logged, not shut down.
  void handleTempAlert();
  // The pin must be high while main power is up, the PCIe reset pin reads low and the card has
  // been powered before. Otherwise an unpowered or resetting card would raise false alarms.
  void handlePcieFatalErr();

  // ---- Power actions and predicates (PowerActions.cpp)

  void doPowerOffControllers();
  void doPowerOffPrimaryEcb();
  // The precondition for switching the card's power; power-off requests and the temperature
  // shutdown do nothing to the power without it.
  bool allEcbPinsPresent() const;
  void allEcbPinsIs(bool turnOn);
  // While two ECBs disagree both questions are answered false; without any ECB status, true.
  bool allEcbPins(bool checkOn) const;
  bool powerEnabled() const;
  // Tested before the ECBs are opened, so that the controllers go down ahead of their supply.
  bool controllersPoweredOff() const;
  void doSetHardwareCardStatus(CardState newState);

  // ---- Requests (FuseRequests.cpp, Ejector.cpp, RequestPipe.cpp)

  void handlePowerOffRequested(Vek::String8 const& key);
  // Uses the card's own name as the key, so the key test always passes.
  void handlePowerOffRequested() { handlePowerOffRequested(name()); }
  void handlePowerOffReady(Vek::String8 const& key);
  void handlePowerCycleRequested(Vek::String8 const& key);
  void handlePowerCycleRequested() { handlePowerCycleRequested(name()); }
  void handleEjectorClosed();

  void setupRequestPipe();
  void cleanupRequestPipe();
  // Called by the descriptor's reactor when the request pipe has something to read.
  void handleReadable();
  void handlePowerCyclePipe(Vek::String8 const& reason);

  Vek::Ptr<CardPipePowerCycleLogSm> delayLogSm() const { return delayLogSm_; }
  Vek::Ptr<CardPipePowerCycleLogSm> delayLogSmIs(ClockPtr const& clock);
  // Also called by the destructor.
  Vek::Ptr<CardPipePowerCycleLogSm> delayLogSmDel() { return Vek::takeChild(delayLogSm_); }
  Vek::Ptr<CardPipePowerCycleLogSm> newDelayLogSm(ClockPtr const& clock);

  // ---- The supervisor's end of the link (SupervisorPort.cpp)

  void resetStuckDownstreamSupePort();
  void disableDownstreamSupePort();

  Vek::Ptr<SupePciePortResetter> supePciePortResetter() const { return supePciePortResetter_; }
  Vek::Ptr<SupePciePortResetter> supePciePortResetterIs(Vek::Name const& name,
                                                        bool powerOffInProgress);
  Vek::Ptr<SupePciePortResetter> supePciePortResetterDel();
  // Only builds the resetter; it does not put it into supePciePortResetter_.
  auto newSupePciePortResetter(Vek::Name const& name, bool powerOffInProgress) {
    return Vek::make<SupePciePortResetter>(name, this, powerOffInProgress);
  }

  // ---- The FPGAs' state machines (FpgaSteps.cpp)

  auto const& upgradableFpgaSmMap() const { return upgradableFpgaSm_; }
  // Null if no machine has this name.
  Vek::Ptr<UpgradableFpgaSm> upgradableFpgaSm(Vek::Name const& name) const {
    return upgradableFpgaSm_.entity(name);
  }
  Vek::Ptr<UpgradableFpgaSm> upgradableFpgaSmIs(
      Vek::String8 const& cardName, Vek::Ptr<Hardware::Fpga::PciFpgaConfig const> const& config,
      Vek::Ptr<Hardware::Fpga::PciFpgaStatus> const& status, DeviceDirPtr const& pciDeviceStatusDir,
      SwitchConfigPtr const& pcieSwitchConfig, Vek::Ptr<Fru::HamImpl> const& upstreamBridgeHamImpl,
      Vek::Ptr<Fru::HamImpl> const& fpgaHamImpl, ClockPtr const& smStateTransitionClock,
      Vek::Seconds cardRemovalTimeout);
  // Passes the driver itself as the first argument. A machine that already has the new one's name
  // is retired and replaced.
  template <class... Args>
  Vek::Ptr<UpgradableFpgaSm> newUpgradableFpgaSm(Args const&... args) {
    return upgradableFpgaSm_.create(UpgradableFpgaSm::UpgradableFpgaSmIs, this, args...);
  }
  // The machine is retired before it is handed back, so the caller gets one that no longer reacts.
  // Null if there was none.
  Vek::Ptr<UpgradableFpgaSm> upgradableFpgaSmDel(Vek::Name const& name) {
    return upgradableFpgaSm_.remove(name);
  }
  void upgradableFpgaSmDelAll() { upgradableFpgaSm_.removeAll(); }

  auto const& fpgaReconfigSmMap() const { return fpgaReconfigSm_; }
  Vek::Ptr<Xilinx::FpgaReconfigSm> fpgaReconfigSm(Vek::Name const& name) const {
    return fpgaReconfigSm_.entity(name);
  }
  Vek::Ptr<Xilinx::FpgaReconfigSm> fpgaReconfigSmIs(
      Vek::Ptr<Hardware::Xilinx::PartialReconfigConfig> const& fpgaConfig,
      Vek::Ptr<Hardware::Xilinx::PartialReconfigStatus> const& fpgaStatus,
      DeviceDirPtr const& pciDeviceStatusDir, Vek::Ptr<Fru::HamImpl> const& hamImpl,
      bool responsibleForStaticUpgrade, SwitchConfigPtr const& pcieSwitchConfig,
      Vek::String8 const& cardName, ClockPtr const& hardwarePresentClock);
  // Unlike the upgrade machines, these are not given the driver.
  template <class... Args>
  Vek::Ptr<Xilinx::FpgaReconfigSm> newFpgaReconfigSm(Args const&... args) {
    return fpgaReconfigSm_.create(Xilinx::FpgaReconfigSm::FpgaReconfigSmIs, args...);
  }
  Vek::Ptr<Xilinx::FpgaReconfigSm> fpgaReconfigSmDel(Vek::Name const& name) {
    return fpgaReconfigSm_.remove(name);
  }
  void fpgaReconfigSmDelAll() { fpgaReconfigSm_.removeAll(); }

  // ---- Following the card's configuration (ConfigFollower.cpp)

  void handleDaughterCardConfig(Vek::Name const& key);

  // Sorted by name, because OrderedEntities compares its keys with std::less.
  auto const& powerControllerConfigMap() const { return powerControllerConfig_; }
  ControllerConfigPtr powerControllerConfig(Vek::Name const& name) const {
    return powerControllerConfig_.entity(name);
  }
  // An entity whose name is already present takes the place of the old one in the same holder. A
  // null entity raises the range exception.
  void powerControllerConfigIs(ControllerConfigPtr const& entity) {
    mirror(powerControllerConfig_, entity, "powerControllerConfig");
  }
  ControllerConfigPtr powerControllerConfigDel(Vek::Name const& name) {
    return powerControllerConfig_.detach(name);
  }
  void powerControllerConfigDelAll() { powerControllerConfig_.detachAll(); }
  // Always makes a new holder and reads the entity's name, so the entity must not be null. Use
  // powerControllerConfigIs where either may be in doubt.
  auto newPowerControllerConfig(ControllerConfigPtr const& entity) {
    return powerControllerConfig_.create(*this, entity);
  }

  auto const& powerControllerStatusMap() const { return powerControllerStatus_; }
  ControllerStatusPtr powerControllerStatus(Vek::Name const& name) const {
    return powerControllerStatus_.entity(name);
  }
  // Status changes then reach PowerControllerReactor, which calls handlePower on on and off and
  // sets a failure state itself.
  void powerControllerStatusIs(ControllerStatusPtr const& entity) {
    mirror(powerControllerStatus_, entity, "powerControllerStatus");
  }
  ControllerStatusPtr powerControllerStatusDel(Vek::Name const& name) {
    return powerControllerStatus_.detach(name);
  }
  void powerControllerStatusDelAll() { powerControllerStatus_.detachAll(); }
  auto newPowerControllerStatus(ControllerStatusPtr const& entity) {
    return powerControllerStatus_.create(*this, entity);
  }

  auto const& pointOfLoadStatusMap() const { return pointOfLoadStatus_; }
  ControllerStatusPtr pointOfLoadStatus(Vek::Name const& name) const {
    return pointOfLoadStatus_.entity(name);
  }
  // Points of load have the same status type as power controllers but another reactor, whose
  // dividing state is waitForPointOfLoadsToPowerOn.
  void pointOfLoadStatusIs(ControllerStatusPtr const& entity) {
    mirror(pointOfLoadStatus_, entity, "pointOfLoadStatus");
  }
  ControllerStatusPtr pointOfLoadStatusDel(Vek::Name const& name) {
    return pointOfLoadStatus_.detach(name);
  }
  void pointOfLoadStatusDelAll() { pointOfLoadStatus_.detachAll(); }
  auto newPointOfLoadStatus(ControllerStatusPtr const& entity) {
    return pointOfLoadStatus_.create(*this, entity);
  }

  auto const& pciFpgaStatusMap() const { return pciFpgaStatus_; }
  FpgaStatusPtr pciFpgaStatus(Vek::Name const& name) const { return pciFpgaStatus_.entity(name); }
  // Watched through FpgaStatusReactor; null is refused as in the other collections.
  void pciFpgaStatusIs(FpgaStatusPtr const& entity) {
    mirror(pciFpgaStatus_, entity, "pciFpgaStatus");
  }
  FpgaStatusPtr pciFpgaStatusDel(Vek::Name const& name) { return pciFpgaStatus_.detach(name); }
  void pciFpgaStatusDelAll() { pciFpgaStatus_.detachAll(); }
  auto newPciFpgaStatus(FpgaStatusPtr const& entity) {
    return pciFpgaStatus_.create(*this, entity);
  }

  auto const& partialReconfigStatusMap() const { return partialReconfigStatus_; }
  ReconfigStatusPtr partialReconfigStatus(Vek::Name const& name) const {
    return partialReconfigStatus_.entity(name);
  }
  // Watched through ReconfigStatusReactor.
  void partialReconfigStatusIs(ReconfigStatusPtr const& entity) {
    mirror(partialReconfigStatus_, entity, "partialReconfigStatus");
  }
  ReconfigStatusPtr partialReconfigStatusDel(Vek::Name const& name) {
    return partialReconfigStatus_.detach(name);
  }
  void partialReconfigStatusDelAll() { partialReconfigStatus_.detachAll(); }
  auto newPartialReconfigStatus(ReconfigStatusPtr const& entity) {
    return partialReconfigStatus_.create(*this, entity);
  }

  // The driver has no watchers to tell of a change in its collections.
  void powerControllerConfigNotify(Vek::Name const&) {}
  void powerControllerStatusNotify(Vek::Name const&) {}
  void pointOfLoadStatusNotify(Vek::Name const&) {}
  void pciFpgaStatusNotify(Vek::Name const&) {}
  void partialReconfigStatusNotify(Vek::Name const&) {}
  void upgradableFpgaSmNotify(Vek::Name const&) {}
  void fpgaReconfigSmNotify(Vek::Name const&) {}

  // ---- Plain attributes

  Vek::Name name() const { return config_ ? config_->name() : Vek::Name(); }
  // Follows the configuration, so it becomes empty after configDel.
  Vek::Name fwkKey() const { return name(); }
  Vek::Ptr<Vek::ActivityConfig> vekFwkActivity() const { return vekFwkActivity_; }
  Vek::Ptr<Hardware::Card::CardStatus> status() const { return status_; }
  Vek::Ptr<Power::SoftwareFuse> powerFuseEjector() const { return powerFuseEjector_; }
  DeviceDirPtr pciDeviceStatusDir() const { return pciDeviceStatusDir_; }
  Vek::Ptr<Statra::EntityManager> entityManager() const { return entityManager_; }
  ConfigReactor* configReactor() const { return configReactor_.get(); }
  DriverState state() const { return state_; }

  DriverState previousState() const { return previousState_; }
  void previousStateIs(DriverState state) { previousState_ = state; }
  EjectorHandleState ejectorState() const { return ejectorState_; }
  void ejectorStateIs(EjectorHandleState state) { ejectorState_ = state; }
  Vek::Seconds softwareTimeout() const { return softwareTimeout_; }
  void softwareTimeoutIs(Vek::Seconds timeout) { softwareTimeout_ = timeout; }
  // Set to the generation after the one seen when pcieReady was down, so an old pcieReady cannot
  // end the next wait.
  std::uint32_t expectedPcieReadyGenId() const { return expectedPcieReadyGenId_; }
  void expectedPcieReadyGenIdIs(std::uint32_t id) { expectedPcieReadyGenId_ = id; }
  // True once the pin has given a valid reading. An alert already present at the first reading
  // stops the card without the error log.
  bool tempAlertInitialized() const { return tempAlertInitialized_; }
  void tempAlertInitializedIs(bool on) { tempAlertInitialized_ = on; }
  // Fatal PCIe errors count only when this is set, and so does the reopening of a stuck supervisor
  // port.
  bool cardPoweredOnce() const { return cardPoweredOnce_; }
  void cardPoweredOnceIs(bool on) { cardPoweredOnce_ = on; }
  bool initialized() const { return initialized_; }
  void initializedIs(bool on) { initialized_ = on; }

  // Plain counters: the setters and Inc methods apply no limit, so any limit is up to their users.
  std::uint32_t powerFailedRetryCount() const { return powerFailedRetryCount_; }
  void powerFailedRetryCountIs(std::uint32_t count) { powerFailedRetryCount_ = count; }
  void powerFailedRetryCountInc(std::uint32_t delta) { powerFailedRetryCount_ += delta; }
  std::uint32_t powerFailedDueToPcieCount() const { return powerFailedDueToPcieCount_; }
  void powerFailedDueToPcieCountIs(std::uint32_t count) { powerFailedDueToPcieCount_ = count; }
  void powerFailedDueToPcieCountInc(std::uint32_t delta) { powerFailedDueToPcieCount_ += delta; }

  // Null for a card without a PCIe switch, which then skips the wait for the PCIe signals.
  SwitchConfigPtr pcieSwitchConfig() const { return pcieSwitchConfig_; }
  void pcieSwitchConfigIs(SwitchConfigPtr const& config) { pcieSwitchConfig_ = config; }
  SwitchDirPtr supePciConfig() const { return supePciConfig_; }
  void supePciConfigIs(SwitchDirPtr const& dir) { supePciConfig_ = dir; }
  // While this is null, handlePcieSwitchStatus cannot enable the supervisor's downstream port.
  BridgePtr supeDownstreamBrConfig() const { return supeDownstreamBrConfig_; }
  void supeDownstreamBrConfigIs(BridgePtr const& bridge) { supeDownstreamBrConfig_ = bridge; }

  // ---- Pins that are only held. Any pin may be absent.

  Output powerGoodPinConfig() const { return powerGoodPinConfig_; }
  void powerGoodPinConfigIs(Output const& pin) { powerGoodPinConfig_ = pin; }
  Output tempAlertPinConfig() const { return tempAlertPinConfig_; }
  void tempAlertPinConfigIs(Output const& pin) { tempAlertPinConfig_ = pin; }
  Output clkResetPinConfig() const { return clkResetPinConfig_; }
  void clkResetPinConfigIs(Output const& pin) { clkResetPinConfig_ = pin; }
  Output fpgaResetPinConfig() const { return fpgaResetPinConfig_; }
  void fpgaResetPinConfigIs(Output const& pin) { fpgaResetPinConfig_ = pin; }
  Output ecbOn1PinConfig() const { return ecbOn1PinConfig_; }
  void ecbOn1PinConfigIs(Output const& pin) { ecbOn1PinConfig_ = pin; }
  Output ecbOn2PinConfig() const { return ecbOn2PinConfig_; }
  void ecbOn2PinConfigIs(Output const& pin) { ecbOn2PinConfig_ = pin; }
  Output pcieResetPinConfig() const { return pcieResetPinConfig_; }
  void pcieResetPinConfigIs(Output const& pin) { pcieResetPinConfig_ = pin; }
  Output port1UpstreamPinConfig() const { return port1UpstreamPinConfig_; }
  void port1UpstreamPinConfigIs(Output const& pin) { port1UpstreamPinConfig_ = pin; }
  Output pcieFatalErrPinConfig() const { return pcieFatalErrPinConfig_; }
  void pcieFatalErrPinConfigIs(Output const& pin) { pcieFatalErrPinConfig_ = pin; }
  Output fpgaProgramPinConfig() const { return fpgaProgramPinConfig_; }
  void fpgaProgramPinConfigIs(Output const& pin) { fpgaProgramPinConfig_ = pin; }
  Output ejectorClosedPinConfig() const { return ejectorClosedPinConfig_; }
  void ejectorClosedPinConfigIs(Output const& pin) { ejectorClosedPinConfig_ = pin; }
  Output dpmAlertPinConfig() const { return dpmAlertPinConfig_; }
  void dpmAlertPinConfigIs(Output const& pin) { dpmAlertPinConfig_ = pin; }
  Output smbusEnablePinConfig() const { return smbusEnablePinConfig_; }
  void smbusEnablePinConfigIs(Output const& pin) { smbusEnablePinConfig_ = pin; }
  Output powerCyclePinConfig() const { return powerCyclePinConfig_; }
  void powerCyclePinConfigIs(Output const& pin) { powerCyclePinConfig_ = pin; }
  // The one pin status that is held without a reactor: a change of this pin calls nothing.
  Input port1UpstreamPinStatus() const { return port1UpstreamPinStatus_; }
  void port1UpstreamPinStatusIs(Input const& pin) { port1UpstreamPinStatus_ = pin; }

  // ---- Entities that are held through a reactor; see Vek::ReactorSlot.

  CardConfigPtr config() const { return config_.entity(); }
  // Replaces the watched configuration but does not call takePins, so the pins stay those of
  // construction.
  void configIs(CardConfigPtr const& config) { config_.attach(*this, config); }
  CardConfigPtr configDel() { return config_.detach(); }
  auto newConfig(CardConfigPtr const& config) { return config_.create(*this, config); }

  // May be null; the fuse handlers test for it before they ask the fuse anything.
  FusePtr powerFuse() const { return powerFuse_.entity(); }
  void powerFuseIs(FusePtr const& fuse) { powerFuse_.attach(*this, fuse); }
  FusePtr powerFuseDel() { return powerFuse_.detach(); }
  auto newPowerFuse(FusePtr const& fuse) { return powerFuse_.create(*this, fuse); }

  SwitchStatusPtr pcieSwitchStatus() const { return pcieSwitchStatus_.entity(); }
  void pcieSwitchStatusIs(SwitchStatusPtr const& status) {
    pcieSwitchStatus_.attach(*this, status);
  }
  SwitchStatusPtr pcieSwitchStatusDel() { return pcieSwitchStatus_.detach(); }
  auto newPcieSwitchStatus(SwitchStatusPtr const& status) {
    return pcieSwitchStatus_.create(*this, status);
  }

  // Its reactor turns a reached deadline into handleTimeout, which is why the constructor refuses
  // a null clock.
  ClockPtr clock() const { return clock_.entity(); }
  void clockIs(ClockPtr const& clock) { clock_.attach(*this, clock); }
  ClockPtr clockDel() { return clock_.detach(); }
  auto newClock(ClockPtr const& clock) { return clock_.create(*this, clock); }

  // The request pipe's descriptor; attaching it is what makes handleReadable run.
  DescriptorPtr fileDescriptor() const { return fileDescriptor_.entity(); }
  void fileDescriptorIs(DescriptorPtr const& descriptor) {
    fileDescriptor_.attach(*this, descriptor);
  }
  DescriptorPtr fileDescriptorDel() { return fileDescriptor_.detach(); }
  auto newFileDescriptor(DescriptorPtr const& descriptor) {
    return fileDescriptor_.create(*this, descriptor);
  }

  // Low is a loss of power once the point-of-load step has begun. An absent pin is never low, but
  // it also never lets turnOnPowerController finish.
  Input powerGoodPinStatus() const { return powerGoodPinStatus_.entity(); }
  void powerGoodPinStatusIs(Input const& pin) { powerGoodPinStatus_.attach(*this, pin); }
  Input powerGoodPinStatusDel() { return powerGoodPinStatus_.detach(); }
  auto newPowerGoodPinStatus(Input const& pin) { return powerGoodPinStatus_.create(*this, pin); }

  // High is the alert and low clears it.
  Input tempAlertPinStatus() const { return tempAlertPinStatus_.entity(); }
  void tempAlertPinStatusIs(Input const& pin) { tempAlertPinStatus_.attach(*this, pin); }
  Input tempAlertPinStatusDel() { return tempAlertPinStatus_.detach(); }
  auto newTempAlertPinStatus(Input const& pin) { return tempAlertPinStatus_.create(*this, pin); }

  Input clkResetPinStatus() const { return clkResetPinStatus_.entity(); }
  void clkResetPinStatusIs(Input const& pin) { clkResetPinStatus_.attach(*this, pin); }
  Input clkResetPinStatusDel() { return clkResetPinStatus_.detach(); }
  auto newClkResetPinStatus(Input const& pin) { return clkResetPinStatus_.create(*this, pin); }

  Input fpgaResetPinStatus() const { return fpgaResetPinStatus_.entity(); }
  void fpgaResetPinStatusIs(Input const& pin) { fpgaResetPinStatus_.attach(*this, pin); }
  Input fpgaResetPinStatusDel() { return fpgaResetPinStatus_.detach(); }
  auto newFpgaResetPinStatus(Input const& pin) { return fpgaResetPinStatus_.create(*this, pin); }

  // Both ECB pins report to handlePower, which asks about them together through allEcbPins.
  Input ecbOn1PinStatus() const { return ecbOn1PinStatus_.entity(); }
  void ecbOn1PinStatusIs(Input const& pin) { ecbOn1PinStatus_.attach(*this, pin); }
  Input ecbOn1PinStatusDel() { return ecbOn1PinStatus_.detach(); }
  auto newEcbOn1PinStatus(Input const& pin) { return ecbOn1PinStatus_.create(*this, pin); }

  Input ecbOn2PinStatus() const { return ecbOn2PinStatus_.entity(); }
  void ecbOn2PinStatusIs(Input const& pin) { ecbOn2PinStatus_.attach(*this, pin); }
  Input ecbOn2PinStatusDel() { return ecbOn2PinStatus_.detach(); }
  auto newEcbOn2PinStatus(Input const& pin) { return ecbOn2PinStatus_.create(*this, pin); }

  Input pcieResetPinStatus() const { return pcieResetPinStatus_.entity(); }
  void pcieResetPinStatusIs(Input const& pin) { pcieResetPinStatus_.attach(*this, pin); }
  Input pcieResetPinStatusDel() { return pcieResetPinStatus_.detach(); }
  auto newPcieResetPinStatus(Input const& pin) { return pcieResetPinStatus_.create(*this, pin); }

  // High is the error.
  Input pcieFatalErrPinStatus() const { return pcieFatalErrPinStatus_.entity(); }
  void pcieFatalErrPinStatusIs(Input const& pin) { pcieFatalErrPinStatus_.attach(*this, pin); }
  Input pcieFatalErrPinStatusDel() { return pcieFatalErrPinStatus_.detach(); }
  auto newPcieFatalErrPinStatus(Input const& pin) {
    return pcieFatalErrPinStatus_.create(*this, pin);
  }

  Input ejectorClosedPinStatus() const { return ejectorClosedPinStatus_.entity(); }
  void ejectorClosedPinStatusIs(Input const& pin) { ejectorClosedPinStatus_.attach(*this, pin); }
  Input ejectorClosedPinStatusDel() { return ejectorClosedPinStatus_.detach(); }
  auto newEjectorClosedPinStatus(Input const& pin) {
    return ejectorClosedPinStatus_.create(*this, pin);
  }

  // High is the alert. In handlePower it is only traced and changes no state.
  Input dpmAlertPinStatus() const { return dpmAlertPinStatus_.entity(); }
  void dpmAlertPinStatusIs(Input const& pin) { dpmAlertPinStatus_.attach(*this, pin); }
  Input dpmAlertPinStatusDel() { return dpmAlertPinStatus_.detach(); }
  auto newDpmAlertPinStatus(Input const& pin) { return dpmAlertPinStatus_.create(*this, pin); }

  Input smbusEnablePinStatus() const { return smbusEnablePinStatus_.entity(); }
  void smbusEnablePinStatusIs(Input const& pin) { smbusEnablePinStatus_.attach(*this, pin); }
  Input smbusEnablePinStatusDel() { return smbusEnablePinStatus_.detach(); }
  auto newSmbusEnablePinStatus(Input const& pin) {
    return smbusEnablePinStatus_.create(*this, pin);
  }

  using VekConfig = CardConfigReactor;
  using VekPowerFuse = PowerFuseReactor;
  using VekPowerGoodPinStatus = PinReactor<&PcieCardDriver::handlePower>;
  using VekTempAlertPinStatus = PinReactor<&PcieCardDriver::handleTempAlert>;
  using VekClkResetPinStatus = PinReactor<&PcieCardDriver::handleClkReset>;
  using VekFpgaResetPinStatus = PinReactor<&PcieCardDriver::handleOrdoReset>;
  using VekEcbOn1PinStatus = PinReactor<&PcieCardDriver::handlePower>;
  using VekEcbOn2PinStatus = PinReactor<&PcieCardDriver::handlePower>;
  using VekPcieResetPinStatus = PinReactor<&PcieCardDriver::handlePcieReset>;
  using VekPcieFatalErrPinStatus = PinReactor<&PcieCardDriver::handlePcieFatalErr>;
  using VekEjectorClosedPinStatus = PinReactor<&PcieCardDriver::handleEjectorClosed>;
  using VekDpmAlertPinStatus = PinReactor<&PcieCardDriver::handlePower>;
  using VekSmbusEnablePinStatus = PinReactor<&PcieCardDriver::handleSmbusEnable>;
  using VekPcieSwitchStatus = SwitchStatusReactor<&PcieCardDriver::handlePcieSwitchStatus>;
  using VekClock = Vek::ClockReactor<&PcieCardDriver::handleTimeout>;
  using VekFileDescriptor = ReadableReactor<&PcieCardDriver::handleReadable>;

  using VekPowerControllerConfig = Holder<Hardware::PowerController::ControllerConfig>;
  using VekPowerControllerStatus = PowerControllerReactor;
  using VekPointOfLoadStatus = PointOfLoadReactor;
  using VekPciFpgaStatus = FpgaStatusReactor;
  using VekPartialReconfigStatus = ReconfigStatusReactor;
  using VekUpgradableFpgaSm = MachineHolder<UpgradableFpgaSm>;
  using VekFpgaReconfigSm = MachineHolder<Xilinx::FpgaReconfigSm>;

 protected:
  // Protected, so that a driver cannot be deleted directly or live on the stack.
  ~PcieCardDriver() override;

 private:
  // These reactors reach into the driver's private members.
  friend VekConfig;
  friend VekPciFpgaStatus;
  friend VekPartialReconfigStatus;

  // The variable's presence decides: any value counts, even an empty one.
  static bool inSimulation();
  static void drive(Output const& pin, std::uint32_t level);
  // An absent pin reads as neither level, so a false answer for low does not mean high.
  static bool reads(Input const& pin, std::uint32_t level) { return pin && pin->value() == level; }

  // A new ReactorSlot or ReactorMap has to be added to this list, or a change of activity will not
  // reach its reactors.
  void forEachReactor(ReactorVisitor const& visit) const override;
  void takePins(Hardware::Card::PcieCardConfig const& card);

  // Takes a point in time, not a delay; Vek::never switches the deadline off.
  void deadlineIs(Vek::Seconds time);
  // Takes a delay: 30 seconds asked for at time 1000 gives a deadline of 1030.
  void armDeadline(Vek::Seconds delay) { deadlineIs(Vek::now() + delay); }
  void disarmAndSetState(DriverState newState);
  void awaitAnswer(void (PcieCardDriver::*reaction)());
  void refuseState(char const* reason, DriverState instead);
  // Both ends belong to the range. From waitForPointOfLoadsToPowerOn (10) to poweredOn (23),
  // takePcieOutOfReset (17) is inside and powerFailed (28) is outside.
  bool stateWithin(DriverState first, DriverState last) const {
    return first <= state_ && state_ <= last;
  }

  // Entry actions, one per state that has work of its own. Pure waits such as waitAfterEcbOff have
  // none here.
  void enterReadyToPowerOn();
  void enterBringUp();
  void enterWaitToPowerOn();
  void enterEcbOn();
  void enterTurnOnPowerController();
  void enterEnableSmbus();
  void enterWaitForPcieAndOrdo();
  void enterTakePciePllOutOfReset();
  void enterTakePcieOutOfReset();
  void enterSetPcieSwitchConfigAsReadyToBeConfigured();
  void enterTakeOrdoOutOfReset();
  void enterRunFpgaUpgrade();
  void enterRunFpgaReconfig();
  void enterPoweredOn();
  void enterPoweredOffByUser();
  void enterPoweredOffReadyToBeTurnedOn();
  void enterAboutToBePoweredOff();
  void enterPowerFailed();
  void enterHardReset();
  void enterTooHotToBePoweredOn();
  void enterWaitToLogPowerOutage();

  void giveUp();
  void tryHardReset();
  void logPowerOutage();

  bool ordoPciHotpluggable() const;
  // The PCIe reset pin and the switch status are required. The clock reset, FPGA reset and fatal
  // error pins are optional, but one that has a config must have its status too.
  bool pcieSignalsPresent() const;
  // Needs the ECBs on and power-good high; without a power-good pin the answer is false.
  bool mainPowerUp() const;
  // False in a simulation, whatever the pin says.
  bool dpmAlertCounts() const;
  void watchPowerGood();

  void fpgasRunningIs(bool running);
  void requestControllers(Hardware::PowerController::RequestedState state);
  Vek::String8 powerOffReason() const;
  // Only these two states take a cycle request; one that arrives in the middle of a power sequence
  // is ignored, not queued.
  bool acceptsPowerCycle() const { return state_ == poweredOn || state_ == powerFailed; }

  void handleEjectorOpened();
  // The caller owns the returned descriptor, which closes itself when dropped.
  Vek::UniqueFd openRequestPipe(Vek::String8 const& path) const;
  bool pipeRequestsBlocked() const;

  void findSupeDownstreamBridge();
  // handleInitialized uses the result without a test, so it must not be null.
  Vek::Ptr<SupePciePortResetter> mountedPortResetter(bool powerOffInProgress);

  void startFpgaUpgrade(Vek::Ptr<Hardware::Fpga::PciFpgaConfig const> const& fpga,
                        Vek::Ptr<Hardware::Fpga::PciFpgaStatus> const& fpgaStatus);

  template <class Mirror, class Entity>
  void mirror(Mirror& collection, Vek::Ptr<Entity> const& entity, char const* attribute) {
    // Refused before the collection is touched. For pciFpgaStatus the message names the parameter
    // _pciFpgaStatus and the mutator pciFpgaStatus.
    if (!entity) refuseEmptyMember("_" + Vek::String8(attribute), attribute);
    collection.attach(*this, entity);
  }
  // Never returns, so mirror cannot go on to attach a null entity.
  [[noreturn]] static void refuseEmptyMember(Vek::String8 const& parameter, char const* attribute);
  void mirrorDaughterCards();

  // Raises a message whose values are the card's name, `values`, and the texts on its label.
  template <class... Values>
  void logCard(Vek::LogHandle const& message, Values const&... values) const {
    // The label's texts come from the configuration, so without one nothing is logged.
    if (auto const card = config()) {
      Vek::log(message, name(), values..., card->model, card->revision, card->serialNumber);
    }
  }

  static constexpr Vek::Seconds defaultSoftwareTimeout = 60.0;

  Vek::Ptr<Vek::ActivityConfig> vekFwkActivity_;
  Vek::Ptr<Hardware::Card::CardStatus> status_;
  // Held apart from powerFuse_ because it is writable, while the watched fuse is const.
  Vek::Ptr<Power::SoftwareFuse> powerFuseEjector_;
  DeviceDirPtr pciDeviceStatusDir_;
  Vek::Ptr<Statra::EntityManager> entityManager_;
  // Cleared by vekRetire, so it can be null while the driver still exists.
  Vek::BackPtr<ConfigReactor> configReactor_;

  DriverState state_ = unknown;
  DriverState previousState_ = unknown;
  EjectorHandleState ejectorState_ = ejectorHandleUnknown;
  Vek::Seconds softwareTimeout_ = defaultSoftwareTimeout;
  // Zero has no meaning of its own: the value is set before the state that compares it can be
  // reached by the normal sequence.
  std::uint32_t expectedPcieReadyGenId_ = 0;
  std::uint32_t powerFailedRetryCount_ = 0;
  std::uint32_t powerFailedDueToPcieCount_ = 0;
  bool tempAlertInitialized_ = false;
  bool cardPoweredOnce_ = false;
  bool initialized_ = false;

  SwitchConfigPtr pcieSwitchConfig_;
  SwitchDirPtr supePciConfig_;
  BridgePtr supeDownstreamBrConfig_;
  // Taken once by takePins; each stays null if the card lacks that pin.
  Output powerGoodPinConfig_, tempAlertPinConfig_, clkResetPinConfig_, fpgaResetPinConfig_,
      ecbOn1PinConfig_, ecbOn2PinConfig_, pcieResetPinConfig_, port1UpstreamPinConfig_,
      pcieFatalErrPinConfig_, fpgaProgramPinConfig_, ejectorClosedPinConfig_, dpmAlertPinConfig_,
      smbusEnablePinConfig_, powerCyclePinConfig_;
  Input port1UpstreamPinStatus_;

  // name() and the label texts in the logs are read through this slot.
  Vek::ReactorSlot<VekConfig> config_;
  Vek::ReactorSlot<VekPowerFuse> powerFuse_;
  Vek::ReactorSlot<VekPowerGoodPinStatus> powerGoodPinStatus_;
  Vek::ReactorSlot<VekTempAlertPinStatus> tempAlertPinStatus_;
  Vek::ReactorSlot<VekClkResetPinStatus> clkResetPinStatus_;
  Vek::ReactorSlot<VekFpgaResetPinStatus> fpgaResetPinStatus_;
  Vek::ReactorSlot<VekEcbOn1PinStatus> ecbOn1PinStatus_;
  Vek::ReactorSlot<VekEcbOn2PinStatus> ecbOn2PinStatus_;
  Vek::ReactorSlot<VekPcieResetPinStatus> pcieResetPinStatus_;
  Vek::ReactorSlot<VekPcieFatalErrPinStatus> pcieFatalErrPinStatus_;
  Vek::ReactorSlot<VekEjectorClosedPinStatus> ejectorClosedPinStatus_;
  Vek::ReactorSlot<VekDpmAlertPinStatus> dpmAlertPinStatus_;
  Vek::ReactorSlot<VekSmbusEnablePinStatus> smbusEnablePinStatus_;
  Vek::ReactorSlot<VekPcieSwitchStatus> pcieSwitchStatus_;
  Vek::ReactorSlot<VekClock> clock_;
  Vek::ReactorSlot<VekFileDescriptor> fileDescriptor_;

  // The only collection of entities without reactors: the driver holds these configs and hears
  // nothing of their changes.
  OrderedEntities<Hardware::PowerController::ControllerConfig> powerControllerConfig_;
  Vek::ReactorMap<VekPowerControllerStatus> powerControllerStatus_;
  Vek::ReactorMap<VekPointOfLoadStatus> pointOfLoadStatus_;
  Vek::ReactorMap<VekPciFpgaStatus> pciFpgaStatus_;
  Vek::ReactorMap<VekPartialReconfigStatus> partialReconfigStatus_;

  // Emptied explicitly in the destructor and in vekRetire, since forEachReactor does not cover the
  // machines.
  OwnedMachines<UpgradableFpgaSm> upgradableFpgaSm_;
  OwnedMachines<Xilinx::FpgaReconfigSm> fpgaReconfigSm_;
  Vek::Ptr<SupePciePortResetter> supePciePortResetter_;
  Vek::Ptr<CardPipePowerCycleLogSm> delayLogSm_;
};

// Declared beside the class so that argument-dependent lookup finds them; the argument only
// selects the enumeration.
Vek::Enumeration enumeration(PcieCardDriver::DriverState);
Vek::Enumeration enumeration(PcieCardDriver::EjectorHandleState);
// Found in the same way, and leads from an enumerator to its runtime type.
inline Vek::VekType* enumType(PcieCardDriver::DriverState) {
  return PcieCardDriver::_fwkType_DriverState();
}
inline Vek::VekType* enumType(PcieCardDriver::EjectorHandleState) {
  return PcieCardDriver::_fwkType_EjectorHandleState();
}
using Vek::operator<<, Vek::sequenceToValue, Vek::stringValue, Vek::valueToStrep;

}  // namespace Bayward
