/*
 * Models an FPGA whose images, flash and record of tool runs are files in one directory. The
 * constructor points the upgrade settings at two image files and writes them, and sets how each
 * tool step ends. A newly written flash changes nothing until loadFromFlash reads its revision and
 * puts it in the device's register.
 */
#include "sim/Fpga.h"

#include <cstdio>
#include <fstream>
#include <iomanip>

#include "sim/tool/Protocol.h"

namespace Sim {
namespace {

constexpr std::uint32_t windowSize = 0x1000;
constexpr std::uint32_t revisionRegister = 0x100;
constexpr int revisionShift = 16;
constexpr std::uint32_t spiSectors = 64;
constexpr std::uint32_t spiFifoCapacity = 256;

// Takes the first line that matches and reads its number as hexadecimal, so 2C gives 44. The
// result keeps the low 16 bits, and is empty if no line matches.
std::optional<std::uint16_t> revisionOf(std::istream& image) {
  unsigned revision = 0;
  for (std::string line; std::getline(image, line);) {
    if (std::sscanf(line.c_str(), R"(NOTE "VORNIX_REVISION" "%x)", &revision) == 1) return revision;
  }
  return std::nullopt;
}

}  // namespace

// The two tool steps are declared before directory_ and so read the parameter before it is moved
// from. Keep that order.
Fpga::Fpga(Vek::Name const& name, FpgaMakeup const& makeup, Hardware::PciDeviceAddr address,
           std::filesystem::path directory)
    : config(Vek::make<Hardware::Fpga::PciFpgaConfig>(name)),
      status(Vek::make<Hardware::Fpga::PciFpgaStatus>(name)),
      bridge(Vek::make<Hardware::PcieSwitch::BridgeConfig>(name + "Bridge")),
      device(Vek::make<Fru::PciHamImpl>(name, windowSize, address)),
      configureStep(directory, Protocol::configure),
      programStep(directory, Protocol::program),
      directory_(std::move(directory)),
      revision_(makeup.installedRevision) {
  config->upgradable = makeup.upgradable;
  config->upgrade = {.configureTool = Protocol::programmerName,
                     .programTool = makeup.spi ? Protocol::spiWriterName : Protocol::programmerName,
                     .configureImage = (directory_ / "configure.image").string(),
                     .programImage = (directory_ / "program.image").string(),
                     .spiSectors = spiSectors,
                     .spiFifoCapacity = spiFifoCapacity,
                     .revisionRegisterOffset = revisionRegister};
  config->fpgaToolArgument = name;
  config->downstreamBridgeName = bridge->name();
  config->ham = Vek::make<Fru::Ham>(name, device);
  // The driver waits for a result from every FPGA, also from those that it never upgrades.
  if (!makeup.upgradable) status->upgradeStateIs(Hardware::Fpga::UpgradeState::upToDate);

  std::filesystem::remove_all(directory_);  // A run that was killed may have left its flash.
  // Makes the last level alone, so the parent directory must exist.
  std::filesystem::create_directory(directory_);
  // Needs the directory and the paths in config->upgrade, so it comes after both. The behaviours
  // below put their files in the same directory.
  imageRevisionIs(makeup.imageRevision);
  configureStep.behaviourIs(makeup.configure);
  programStep.behaviourIs(makeup.program);
}

Fpga::~Fpga() {
  std::error_code ignored;
  // With an error code, a file error is not thrown, which in a destructor would end the program.
  std::filesystem::remove_all(directory_, ignored);
}

void Fpga::imageRevisionIs(std::uint32_t revision) {
  for (auto const& path : {config->upgrade.configureImage, config->upgrade.programImage}) {
    std::ofstream image(path.str());
    image << Vek::format("' A simulated image\nNOTE \"VORNIX_REVISION\" \"%X\";\n", revision);
    // Flushing brings a failed write out here, where the stream's destructor would swallow it.
    if (!image.flush()) Vek::throwSystemError(path.c_str());
  }
}

std::vector<Fpga::Invocation> Fpga::invocations() const {
  std::vector<Invocation> all;
  std::ifstream record(directory_ / Protocol::invocations);
  // A run is stored as a word count and then that many quoted words: 2 "a" "b c" gives a vector of
  // two. A missing file gives no runs.
  for (std::size_t count = 0; record >> count;) {
    for (auto& word : all.emplace_back(count)) record >> std::quoted(word);
  }
  return all;
}

void Fpga::loadFromFlash() {
  // Without a flash file the revision stays as it was. A flash with no readable revision empties
  // it, and the register then reads 0.
  if (std::ifstream flash{directory_ / Protocol::flash}) revision_ = revisionOf(flash);
  // Revision 44 becomes 0x002C0000.
  device->registerIs(revisionRegister, std::uint32_t{revision_.value_or(0)} << revisionShift);
}

}  // namespace Sim
