// The text forms of the hardware model's states.
#include "platform/hardware/CardStatus.h"

namespace Hardware {

Vek::Enumeration Card::enumeration(CardStatus::CardState) {
  using enum CardStatus::CardState;
  static constexpr Vek::Enumerator names[] = {{unknown, "unknown"},
                                              {poweredOff, "poweredOff"},
                                              {powerOnFailed, "powerOnFailed"},
                                              {poweringOn, "poweringOn"},
                                              {upgradingFpga, "upgradingFpga"},
                                              {poweredOn, "poweredOn"}};
  return {"CardStatus", "CardState", names};
}

Vek::Enumeration PowerController::enumeration(ControllerState) {
  using enum ControllerState;
  static constexpr Vek::Enumerator names[] = {
      {unknown, "unknown"}, {off, "off"}, {changing, "changing"}, {on, "on"}, {failed, "failed"}};
  return {"PowerController", "ControllerState", names};
}

Vek::Enumeration Fpga::enumeration(UpgradeState) {
  using enum UpgradeState;
  static constexpr Vek::Enumerator names[] = {
      {underWay, "underWay"}, {upgraded, "upgraded"}, {failed, "failed"}, {upToDate, "upToDate"}};
  return {"Fpga", "UpgradeState", names};
}

Vek::Enumeration Xilinx::enumeration(ReconfigState) {
  using enum ReconfigState;
  static constexpr Vek::Enumerator names[] = {{underWay, "underWay"},
                                              {done, "done"},
                                              {failed, "failed"},
                                              {staticUpgradeFailed, "staticUpgradeFailed"},
                                              {staticUpgraded, "staticUpgraded"}};
  return {"Xilinx", "ReconfigState", names};
}

}  // namespace Hardware
