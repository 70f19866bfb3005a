// Writing an image with the external tools. An FPGA that works can write its own SPI flash and stay
// on the bus. Any other is taken off the bus, then configured and programmed through the switch.
#include <sstream>

#include "driver/PcieCardDriver.h"
#include "fpga/Trace.h"
#include "fpga/UpgradableFpgaSm.h"

namespace Bayward {
namespace {

using CardState = Hardware::Card::CardStatus::CardState;
using SignalCode = Vek::ChildSiginfo::SignalCode;

constexpr char const* spiKeyword = "spiReprogram";

// The line is only for the trace. Splitting it would let a file name with a blank in it name
// another file, or add options, so the tool alone may be several words.
struct Command {
  Vek::String8 line;
  Vek::String8 tool;
  std::vector<Vek::String8> arguments;
};

Command toolCommand(Vek::String8 const& tool, char const* action, Vek::String8 const& toolArgument,
                    Hardware::PciDeviceAddr pcieSwitch, Vek::String8 const& image) {
  auto const address = pcieSwitch.stringValue();
  return {Vek::format("%s -a%s -f%s -b%s %s", tool, action, toolArgument, address, image),
          tool,
          {Vek::format("-a%s", action), "-f" + toolArgument, "-b" + address, image}};
}

Command spiCommand(Hardware::Fpga::UpgradableFpgaConfig const& upgrade,
                   Hardware::PciDeviceAddr fpga) {
  auto const address = fpga.stringValue();
  auto const sectors = Vek::format("%d", upgrade.spiSectors);
  auto const capacity = Vek::format("%d", upgrade.spiFifoCapacity);
  return {Vek::format("%s -operation write -sectors %s -imageFilePath %s -address %s"
                      "             -fifoCapacity %s -writeEnableDelay",
                      upgrade.programTool, sectors, upgrade.programImage, address, capacity),
          upgrade.programTool,
          {"-operation", "write", "-sectors", sectors, "-imageFilePath", upgrade.programImage,
           "-address", address, "-fifoCapacity", capacity, "-writeEnableDelay"}};
}

// Where the SPI writer is named but cannot be used, the configure tool does its work.
Command programCommand(Hardware::Fpga::PciFpgaConfig const& fpga,
                       Hardware::PciDeviceAddr pcieSwitch) {
  auto const& upgrade = fpga.upgrade;
  bool const standIn = upgrade.programTool == spiKeyword;
  return toolCommand(standIn ? upgrade.configureTool : upgrade.programTool, "PROGRAM",
                     fpga.fpgaToolArgument, pcieSwitch,
                     standIn ? upgrade.configureImage : upgrade.programImage);
}

Vek::Ptr<Vek::ChildSiginfo const> start(Command const& command) {
  auto const toolWords = splitString(command.tool);
  std::vector<char const*> argv;
  for (auto const& word : toolWords) argv.push_back(word.c_str());
  for (auto const& argument : command.arguments) {
    if (!argument.empty()) argv.push_back(argument.c_str());
  }
  argv.push_back(nullptr);
  return Vek::run(argv.data(), Vek::inherited, Vek::inherited, Vek::inherited, Vek::inherited);
}

}  // namespace

std::vector<Vek::String8> splitString(Vek::String8 const& text) {
  std::vector<Vek::String8> words;
  std::istringstream stream(text.str());
  for (std::string word; stream >> word;) words.emplace_back(word);
  return words;
}

void UpgradableFpgaSm::doPrepareForUpgrade() {
  if (installedRevision_ != 0 && config_->upgrade.programTool == spiKeyword) {
    useSpiReprogramIs(true);
    return setSmState(programFpga, atOnce);
  }

  doEnablePcieSwitchDownstreamBridge(false);
  FPGA_TRACE(1, "Waiting up to " << waitForFpgaRemovalTimeout()
                                 << " seconds for fpga to disappear from PCI bus...");
  setSmState(waitForFpgaRemoval, waitForFpgaRemovalTimeout());
  // This FPGA never was on the bus, so nothing is going to report that it has left.
  if (forceUpgradeOnCorruptImage_) handleFpgaHardwarePresent();
}

void UpgradableFpgaSm::doEnablePcieSwitchDownstreamBridge(bool enable) {
  FPGA_TRACE(2, "enable=" << enable);
  auto const bridge = pcieSwitchConfig_->bridge(config_->downstreamBridgeName);
  if (!bridge) return;
  FPGA_TRACE(1, "PcieSwitch's downstream bridge: " << bridge->name() << " is about to be "
                                                   << (enable ? "enabled." : "disabled."));
  bridge->enabledIs(enable);
}

void UpgradableFpgaSm::doConfigureFpga() {
  if (!checkInitialized(__func__)) return;
  cardStateIs(CardState::upgradingFpga);
  auto const command =
      toolCommand(config_->upgrade.configureTool, "CONFIGURE", config_->fpgaToolArgument,
                  pcieSwitchPciAddress_, config_->upgrade.configureImage);
  FPGA_TRACE(1, "Configure fpga command is: " << command.line);
  configureFpgaCommandIs(start(command));
}

void UpgradableFpgaSm::doProgramFpga() {
  if (!checkInitialized(__func__)) return;
  auto const fpga = Vek::dynamicCast<Fru::PciHamImpl>(fpgaHamImpl());
  if (useSpiReprogram_ && !fpga) {
    FPGA_TRACE(1, "the fpga has no PCI address to write its flash through");
    return;
  }

  cardStateIs(CardState::upgradingFpga);
  if (useSpiReprogram_) FPGA_TRACE(0, "fifoCapacity: " << config_->upgrade.spiFifoCapacity);
  auto const command = useSpiReprogram_ ? spiCommand(config_->upgrade, fpga->address())
                                        : programCommand(*config_, pcieSwitchPciAddress_);
  FPGA_TRACE(1, "Program fpga command is: " << command.line);
  programFpgaCommandIs(start(command));
}

void UpgradableFpgaSm::handleConfigureFpgaCommandSignalCode() {
  auto const command = configureFpgaCommand();
  if (!command) {
    FPGA_TRACE(1, "no configure command has been started");
    return;
  }
  FPGA_TRACE(2, "configureFpgaCommand signal code is: " << command->signalCode());
  if (command->signalCode() == SignalCode::running) return;
  continueAfter(*command, "Configure", programFpga, __func__);
}

void UpgradableFpgaSm::handleProgramFpgaCommandSignalCode() {
  auto const command = programFpgaCommand();
  if (!command) {
    FPGA_TRACE(1, "no program command has been started");
    return;
  }
  FPGA_TRACE(2, "programFpgaCommand signal code is: " << command->signalCode());
  if (command->signalCode() == SignalCode::running) return;
  cardStateIs(CardState::poweringOn);
  continueAfter(*command, "Program", upgradedPendingCycle, __func__);
}

// A command that was killed has left half an image behind, whatever its exit status reads.
void UpgradableFpgaSm::continueAfter(Vek::ChildSiginfo const& command, char const* step,
                                     SmState next, char const* handler) {
  bool const succeeded = command.signalCode() == SignalCode::exited && command.exitStatus() == 0;
  if (!succeeded) {
    FPGA_TRACE_IN(handler, 0,
                  step << " fpga command exited; exitStatus=" << command.exitStatus()
                       << ", exitSignal=" << command.exitSignal()
                       << ", signalCode=" << command.signalCode());
  }
  // A device left the bus under the command, so whatever that says, it cannot be believed.
  if (smState_ == upgradeFailed) return;
  setSmState(succeeded ? next : upgradeFailed, atOnce);
}

// A machine runs on when its card is switched off under it, and must not show that card as rising.
void UpgradableFpgaSm::cardStateIs(CardState state) {
  auto const driver = pcieCardDriver_.lock();
  if (driver && driver->state() == PcieCardDriver::runFpgaUpgrade)
    driver->doSetHardwareCardStatus(state);
}

}  // namespace Bayward
