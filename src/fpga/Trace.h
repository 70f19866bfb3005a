// The lines of the trace facility "UpgradableFpga": "<card>-<FPGA> <operation>(): <text>".
#pragma once

#include "platform/vek/Trace.h"

#define FPGA_TRACE(level, text) FPGA_TRACE_IN(__func__, level, text)

// For a helper that speaks in the name of the operation that it serves.
#define FPGA_TRACE_IN(operation, level, text) \
  VEK_TRACE_IN(operation, level,              \
               cardName() << '-' << name() << ' ' << (operation) << "(): " << text)
