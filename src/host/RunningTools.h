// The host started the agent's programming tools for its chassis, so none may outlive it. The
// agent never signals a tool, which a real chassis would leave to its own supervisor.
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
