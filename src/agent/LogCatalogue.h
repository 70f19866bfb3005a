// The messages through which the agent speaks to the operator.
#pragma once

#include "platform/vek/Log.h"

namespace Bayward {

struct FpgaLogMessages {
  FpgaLogMessages();

  Vek::LogHandle HARDWARE_FPGA_UNPROGRAMMED;
  Vek::LogHandle HARDWARE_FPGA_UPGRADEINTERRUPTED;
  Vek::LogHandle HARDWARE_FPGA_UPGRADEMISSINGREVISION;
  Vek::LogHandle HARDWARE_FPGA_UPGRADEFAILED;
  Vek::LogHandle HARDWARE_FPGA_UPGRADED;
  Vek::LogHandle HARDWARE_FPGA_ERROR;
  Vek::LogHandle HARDWARE_FPGA_ERROR_SYSTEM;
  Vek::LogHandle HARDWARE_FPGA_ERROR_DEBUG;
};

struct LogCatalogue : FpgaLogMessages {
  LogCatalogue();

  Vek::LogHandle HARDWARE_CARD_LOST_COMMUNICATION;
  Vek::LogHandle HARDWARE_CARD_LOST_POWER;
  Vek::LogHandle HARDWARE_CARD_TEMP_ALERT_ERROR;
  Vek::LogHandle HARDWARE_CARD_POWERED_ON;
  Vek::LogHandle HARDWARE_CARD_POWERED_OFF;
  Vek::LogHandle HARDWARE_CARD_FAIL_TO_POWER_ON;
  Vek::LogHandle HARDWARE_CARD_FAIL_TO_POWER_ON_FINAL;
  Vek::LogHandle HARDWARE_CARD_EJECTOR_OPEN_AFTER_INSERTION;
  Vek::LogHandle HARDWARE_CARD_EJECTOR_OPEN_SHUTDOWN;
  Vek::LogHandle HARDWARE_CARD_EJECTOR_CLOSED;
  Vek::LogHandle HARDWARE_CARD_POWER_CYCLE;
  Vek::LogHandle HARDWARE_CARD_RESET;
};

// Both are defined when the library is loaded. The FPGA upgrade raises its own set of handles.
extern LogCatalogue const logCatalogue;
extern FpgaLogMessages const fpgaLogMessages;

}  // namespace Bayward
