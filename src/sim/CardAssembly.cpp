// Builds a card's entities from its make-up.
#include <cctype>

#include "platform/hardware/Supervisor.h"
#include "sim/Card.h"

namespace Sim {
namespace {

using Hardware::Card::PcieCardConfig;
namespace Gpio = Hardware::Gpio;
namespace PowerController = Hardware::PowerController;
namespace Xilinx = Hardware::Xilinx;

// The FPGAs come last because their buses count up from there: index 0 is on bus 3, index 1 on bus
// 4. Cards can share these numbers, since each has its own PCI domain.
enum Bus : std::uint16_t { switchBus = 1, reconfigBus = 2, firstFpgaBus = 3 };

// What a pin is for decides where it rests, and how it is strapped when nobody can drive it.
enum class Role { enable, reset, other };

struct PinKind {
  Signal signal;
  Gpio::Pin PcieCardConfig::*member;
  Role role = Role::other;
};

// Each row ties a signal to the member of the card's config through which the agent finds that
// pin. A row without a role is Role::other, which rests low.
constexpr PinKind pinKinds[] = {
    {Signal::powerGood, &PcieCardConfig::powerGoodPin},
    {Signal::tempAlert, &PcieCardConfig::tempAlertPin},
    {Signal::clkReset, &PcieCardConfig::clkResetPin, Role::reset},
    {Signal::fpgaReset, &PcieCardConfig::fpgaResetPin, Role::reset},
    {Signal::ecbOn1, &PcieCardConfig::ecbOn1Pin, Role::enable},
    {Signal::ecbOn2, &PcieCardConfig::ecbOn2Pin, Role::enable},
    {Signal::pcieReset, &PcieCardConfig::pcieResetPin, Role::reset},
    {Signal::port1Upstream, &PcieCardConfig::port1UpstreamPin},
    {Signal::pcieFatalErr, &PcieCardConfig::pcieFatalErrPin},
    {Signal::ejectorClosed, &PcieCardConfig::ejectorClosedPin},
    {Signal::dpmAlert, &PcieCardConfig::dpmAlertPin},
    {Signal::smbusEnable, &PcieCardConfig::smbusEnablePin, Role::enable},
    {Signal::fpgaProgram, &PcieCardConfig::fpgaProgramPin},
    {Signal::powerCycle, &PcieCardConfig::powerCyclePin},
};

// Changes the first letter only, so a text of powerGood would become PowerGood. The text must not
// be empty.
Vek::Name labelOf(Signal pin) {
  auto label = Vek::stringValue(pin).str();
  label.front() = static_cast<char>(std::toupper(label.front()));
  return label;
}

}  // namespace

Card::Card(Database& database, Vek::Name const& name, std::uint16_t number,
           CardMakeup const& makeup)
    : database_(database), config_(Vek::make<PcieCardConfig>(name)) {
  config_->model = "BW-FABRIC";
  config_->revision = "01.00";
  config_->serialNumber = makeup.serialNumber.empty() ? "SN-" + name : makeup.serialNumber;
  config_->ordoPciHotpluggable = makeup.ordoPciHotpluggable;
  config_->powerCycleStandbyDomainOnFailure = makeup.powerCycleStandbyDomainOnFailure;
  for (auto const& daughter : makeup.daughterCards) {
    config_->daughterCardConfig.insert(
        Vek::make<Hardware::DaughterCard::DaughterCardConfig>(daughter));
  }

  addPins(makeup);
  addPowerSupplies(makeup);
  if (makeup.pcieSwitch) addSwitch(makeup, number);
  // Comes last, as it goes through the pins, requests, bridges and lines added above and puts each
  // at rest. The card is then complete but absent, until presentIs(true).
  losePower();
}

void Card::addPins(CardMakeup const& makeup) {
  for (auto const& [signal, member, role] : pinKinds) {
    // A pin that is not fitted can be neither driven nor read by way of the card's config. One
    // that is only missing its config can still be read.
    bool const fitted = !makeup.withoutPins.contains(signal);
    bool const drivable = fitted && !makeup.withoutPinConfigs.contains(signal);
    auto const label = labelOf(signal);

    auto& pin = pins_[signal];
    // A reset that can be driven rests high, so the card stays in reset until the agent lets go.
    // An enable that nobody can drive is strapped high, or the card could never power up. All else
    // is low: ecbOn1 rests low when it has a config and high when it is left out.
    pin.undriven = role == (drivable ? Role::reset : Role::enable) ? Gpio::high : Gpio::low;
    pin.config = Vek::make<Gpio::PinConfig>(label);
    if (drivable) (*config_.*member).config = pin.config;
    // Followed even when it is not linked into the config, because pinConfig() hands it out for
    // every pin and a write to it must still move the card.
    follow(pin.config);
    // These two are requests only. Without a line they cannot be held or published, which is why
    // step() reads powerCycle straight from its config.
    if (signal == Signal::fpgaProgram || signal == Signal::powerCycle) continue;

    pin.status = Vek::make<Gpio::PinStatus>(label, label);
    // publish() writes the status in either case; leaving out the link only keeps it from readers
    // of the config.
    if (fitted && !makeup.withoutPinStatuses.contains(signal)) {
      (*config_.*member).status = pin.status;
    }
    // Low would mean an open handle, so before the first step the ejector pin says that it has not
    // been read.
    addLine(signal, signal == Signal::ejectorClosed ? Gpio::notRead : pin.undriven);
  }
}

void Card::addPowerSupplies(CardMakeup const& makeup) {
  using PowerController::ControllerState, PowerController::ControllerStatus;
  for (std::size_t index = 0; index < makeup.controllers; ++index) {
    auto const name = Vek::format("%s-Controller%zu", this->name(), index);
    auto const request = Vek::make<PowerController::ControllerConfig>(name);
    // The request and the status are added in the same round, so the index of an Input finds both
    // for the same controller, and the card shares the entities with its config.
    config_->powerControllerConfig.insert(controllerConfigs_.emplace_back(request));
    config_->powerControllerStatus.insert(
        controllers_.emplace_back(Vek::make<ControllerStatus>(name)));
    follow(request);
    addLine({Signal::controller, index}, ControllerState::off);
  }
  // Points of load have no request to follow, since nextLevel derives them from powerGood alone.
  for (std::size_t index = 0; index < makeup.pointsOfLoad; ++index) {
    config_->pointOfLoadStatus.insert(pointsOfLoad_.emplace_back(
        Vek::make<ControllerStatus>(Vek::format("%s-Pol%zu", name(), index))));
    addLine({Signal::pointOfLoad, index}, ControllerState::off);
  }
  // Every card has these two lines, with or without a switch, and nextLevel reads pcieReady for
  // the inputs behind the switch.
  addLine(Signal::ready, false);
  addLine(Signal::pcieReady, false);
}

void Card::addSwitch(CardMakeup const& makeup, std::uint16_t number) {
  switch_ = std::make_unique<CardSwitch>(database_, Vek::format("Switch%d", number),
                                         Hardware::PciDeviceAddr{number, switchBus});
  if (makeup.bridgeNamesCard) switch_->supervisorBridge->cardName = name();
  config_->pcieSwitchConfigIs(switch_->config);
  config_->pcieSwitchStatusIs(switch_->status);
  // nextLevel reads the reset from the one and the downstream port from the other. If they were
  // not followed, a change to either would wait for something else to wake the card.
  follow(switch_->config);
  follow(switch_->supervisorBridge);
  for (auto const signal : {Signal::ntModeConfigured, Signal::inService,
                            Signal::upstreamBridgeListed, Signal::upstreamBridgePresent}) {
    addLine(signal, false);
  }

  // The switch must exist by now, since addFpga puts each bridge into its config. FPGAs and
  // partial reconfigurations are built only here, so a make-up without a switch gets none of those
  // it lists.
  for (auto const& fpga : makeup.fpgas) addFpga(fpga, number);
  for (auto const outcome : makeup.partialReconfigs) addPartialReconfig(outcome, number);
}

void Card::addFpga(FpgaMakeup const& makeup, std::uint16_t number) {
  // Read before the new element is added, so the first FPGA has index 0. For card 4 the second is
  // Fpga1, in PCI domain 4 on bus 4, with a directory ending in card4-fpga1.
  auto const index = fpgas_.size();
  auto const& fpga = fpgas_.emplace_back(
      Vek::format("Fpga%zu", index), makeup,
      Hardware::PciDeviceAddr{number, static_cast<std::uint16_t>(firstFpgaBus + index)},
      Vek::format("%s/card%d-fpga%zu", Fru::runDirectory(), number, index).str());
  config_->pciFpgaConfig.insert(fpga.config);
  config_->pciFpgaStatus.insert(fpga.status);
  switch_->config->bridge.insert(fpga.bridge);
  follow(fpga.bridge);
  addLine({Signal::fpgaPresent, index}, false);
}

void Card::addPartialReconfig(Xilinx::ReconfigState outcome, std::uint16_t number) {
  auto const name = Vek::format("Reconfig%d", config_->partialReconfigConfig.size());
  auto const config = Vek::make<Xilinx::PartialReconfigConfig>(name);
  auto const status = Vek::make<Xilinx::PartialReconfigStatus>(name);
  config->outcome = outcome;
  // All partial reconfigurations of a card get the same PCI address and differ in name only.
  config->ham = Vek::make<Fru::Ham>(
      name, Vek::make<Fru::PciHamImpl>(name, 0, Hardware::PciDeviceAddr{number, reconfigBus}));
  config_->partialReconfigConfig.insert(config);
  config_->partialReconfigStatus.insert(status);

  // An outcome of staticUpgraded holds for one run: once the status reports it, the next outcome
  // is done.
  observers_.push_back(Vek::make<Vek::Observer>(status, [config, status](auto) {
    if (status->reconfigState() == Xilinx::ReconfigState::staticUpgraded) {
      config->outcome = Xilinx::ReconfigState::done;
    }
  }));
}

void Card::follow(Vek::Ptr<Vek::Entity const> const& entity) {
  // Kept in observers_ so that it outlasts this call. It only starts the timer, so the hardware
  // answers a write in a later step and not inside the writer's call.
  observers_.push_back(Vek::make<Vek::Observer>(entity, [this](auto) { wake(); }));
}

}  // namespace Sim
