// An FPGA behind a bridge of its card's switch. Its images and its flash are files in a directory
// of its own, which goes with it.
#pragma once

#include "platform/hardware/PcieSwitch.h"
#include "sim/CardMakeup.h"

namespace Sim {

class Fpga {
 public:
  using Invocation = std::vector<std::string>;

  Fpga(Vek::Name const& name, FpgaMakeup const& makeup, Hardware::PciDeviceAddr address,
       std::filesystem::path directory);
  ~Fpga();

  // The tool flashes only images that lie here.
  std::filesystem::path const& directory() const { return directory_; }
  // Writes both image files anew.
  void imageRevisionIs(std::uint32_t revision);
  // The argument vectors of the tool's runs for this FPGA, oldest first.
  std::vector<Invocation> invocations() const;

  // Happens when the card comes up: until then the FPGA runs the image that it loaded before.
  void loadFromFlash();
  // Empty while no image has been loaded.
  std::optional<std::uint16_t> revision() const { return revision_; }

  Vek::Ptr<Hardware::Fpga::PciFpgaConfig> const config;
  Vek::Ptr<Hardware::Fpga::PciFpgaStatus> const status;
  Vek::Ptr<Hardware::PcieSwitch::BridgeConfig> const bridge;
  Vek::Ptr<Fru::PciHamImpl> const device;
  ToolStep configureStep;
  ToolStep programStep;

 private:
  std::filesystem::path directory_;
  std::optional<std::uint16_t> revision_;
};

}  // namespace Sim
