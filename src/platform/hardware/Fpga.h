// FPGAs: how their firmware is upgraded, which partial images they load, and how either went.
#pragma once

#include "platform/hardware/PciDevice.h"
#include "platform/vek/Enumeration.h"

namespace Hardware::Fpga {

enum class UpgradeState : std::uint32_t { underWay = 0, upgraded = 1, failed = 2, upToDate = 3 };

Vek::Enumeration enumeration(UpgradeState);
using Vek::operator<<;

struct UpgradableFpgaConfig {
  Vek::String8 configureTool;
  Vek::String8 programTool;
  Vek::String8 configureImage;
  Vek::String8 programImage;
  std::uint32_t spiSectors = 0;
  std::uint32_t spiFifoCapacity = 0;
  std::uint32_t revisionRegisterOffset = 0;
};

class PciFpgaConfig : public Vek::Typed<PciFpgaConfig> {
 public:
  using Typed::Typed;

  bool upgradable = false;
  UpgradableFpgaConfig upgrade;
  Vek::String8 fpgaToolArgument;
  // The bridge of the card's switch that leads to this FPGA.
  Vek::Name downstreamBridgeName;
  Vek::Ptr<Fru::Ham const> ham;
};

class PciFpgaStatus : public Vek::Typed<PciFpgaStatus> {
 public:
  static constexpr Vek::AttributeId upgradeStateId = 258;
  static constexpr Vek::AttributeId runningId = 259;

  class NotifieeConst : public Vek::NotifieeOf<PciFpgaStatus> {
   public:
    virtual void onUpgradeState() {}
  };

  using Typed::Typed;

  UpgradeState upgradeState() const { return upgradeState_; }
  void upgradeStateIs(UpgradeState state) {
    update(upgradeState_, state, upgradeStateId, &NotifieeConst::onUpgradeState);
  }
  bool running() const { return running_; }
  void runningIs(bool on) { update(running_, on, runningId); }

 private:
  UpgradeState upgradeState_ = UpgradeState::underWay;
  bool running_ = false;
};

}  // namespace Hardware::Fpga

namespace Hardware::Xilinx {

enum class ReconfigState : std::uint32_t {
  underWay = 0,
  done = 1,
  failed = 2,
  staticUpgradeFailed = 3,
  staticUpgraded = 4,
};

Vek::Enumeration enumeration(ReconfigState);
using Vek::operator<<;

class PartialReconfigConfig : public Vek::Typed<PartialReconfigConfig> {
 public:
  using Typed::Typed;

  Vek::Ptr<Fru::Ham const> ham;
  // No image is really loaded here: this is how the attempt ends. With `underWay` it never does.
  ReconfigState outcome = ReconfigState::done;
};

class PartialReconfigStatus : public Vek::Typed<PartialReconfigStatus> {
 public:
  static constexpr Vek::AttributeId reconfigStateId = 258;

  class NotifieeConst : public Vek::NotifieeOf<PartialReconfigStatus> {
   public:
    virtual void onReconfigState() {}
  };

  using Typed::Typed;

  ReconfigState reconfigState() const { return reconfigState_; }
  void reconfigStateIs(ReconfigState state) {
    update(reconfigState_, state, reconfigStateId, &NotifieeConst::onReconfigState);
  }

 private:
  ReconfigState reconfigState_ = ReconfigState::underWay;
};

}  // namespace Hardware::Xilinx
