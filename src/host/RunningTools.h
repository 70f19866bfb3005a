// The agent's programming tools run as children of the host's process, and the agent never signals
// one. A user who stops the host expects nothing of it to go on running, so the host ends them.
#pragma once

#include "host/StopSignals.h"
#include "sim/Chassis.h"

namespace Host {

// How long the tools that still run at the end have to finish on their own, and how long one that
// has been asked to end has before it is killed.
inline constexpr Vek::Seconds toolGrace = 5.0;
inline constexpr Vek::Seconds toolTermination = 0.5;

// Waits in real time, whether simulated time runs or stands, for the tools that still run after
// the chassis has been shut down. Those that outlast the grace are named on standard error, asked
// to end, killed if they are still there shortly after, and reaped. Every SIGINT or SIGTERM after
// the one that ended the run cuts the current wait short.
void endRunningTools(Sim::Chassis const& chassis, StopSignals const& signals);

}  // namespace Host
