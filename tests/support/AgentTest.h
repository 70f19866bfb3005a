// The base of the agent's tests: the real agent on a simulated chassis, which starts out empty.
#pragma once

#include "agent/Root.h"
#include "driver/PcieCardDriver.h"
#include "sim/Chassis.h"
#include "support/PlatformTest.h"

namespace Testing {

using DriverState = Bayward::PcieCardDriver::DriverState;
using CardState = Sim::Card::CardState;
using Hardware::PowerController::ControllerState;
using Sim::Signal;

// The card that a test with only one need not name.
inline constexpr char const* firstCard = "Fabric1";

// From the start of a bring-up to `poweredOn`, for a healthy card that waits for no other.
inline constexpr Vek::Seconds powerOnTime = 3.1;

// A table's loop makes one of these for each row, in place of a fixture. Only one may exist.
class AgentSandbox : public Sandbox {
 public:
  enum class Agent { started, notStarted };

  // Longer than any of the agent's waits.
  static constexpr Vek::Seconds patience = 2 * 3600.0;

  explicit AgentSandbox(Agent agent = Agent::started);

  // Empty while there is none. Keep neither across a restart or the card's absence.
  Vek::Ptr<Bayward::Root> root() const;
  Vek::Ptr<Bayward::PcieCardDriver> driver(Vek::Name const& card = firstCard) const;

  // No time passes, so inputs can be held before the driver's first step.
  Sim::Card& insert(Sim::CardMakeup const& makeup = {}, Vek::Name const& card = firstCard) {
    return chassis.insert(card, makeup);
  }
  // Inserts a card and runs until it is on, which it expects.
  Sim::Card& powerOn(Sim::CardMakeup const& makeup = {}, Vek::Name const& card = firstCard);

  // They return at once when it is so already, and miss a state that the driver does not wait in.
  [[nodiscard]] testing::AssertionResult runUntil(DriverState state,
                                                  Vek::Name const& card = firstCard,
                                                  Vek::Seconds limit = patience);
  [[nodiscard]] testing::AssertionResult runUntilAllOn(Vek::Seconds limit = patience);
  [[nodiscard]] testing::AssertionResult runUntilLogged(std::string const& id,
                                                        std::size_t count = 1,
                                                        Vek::Seconds limit = patience);
  // Runs until the first card is in `state`, which it expects, and says how long that took.
  Vek::Seconds timeUntil(DriverState state);
  // Runs until the next message, which must be `text` and come about `delay` from now.
  [[nodiscard]] testing::AssertionResult logsAfter(Vek::Seconds delay, std::string const& text);
  // Runs for longer than any wait, in which there must be no message.
  [[nodiscard]] testing::AssertionResult logsNothing();
  // Lets the hardware answer and the agent react, which takes less than any of the agent's waits.
  void settle();
  // Runs until every programming tool has ended or hangs. Until then a change of its behaviour
  // races with the tool.
  void awaitTools();

  // Every state that the card's drivers have entered since recordTraces("Card").
  std::vector<DriverState> statesEntered(Vek::Name const& card = firstCard) const;

  // One write to the card's pipe. The agent reads it when the loop runs next.
  void writePipe(std::string const& bytes, Vek::Name const& card = firstCard) const;
  static std::string powerCycleMessage(std::string const& reason);

  Sim::Chassis chassis;
};

class AgentTest : public testing::Test, public AgentSandbox {
 public:
  using AgentSandbox::AgentSandbox;
};

// A time, give or take the delays of the simulated hardware.
inline auto about(Vek::Seconds time) { return testing::DoubleNear(time, 25 * Sim::hardwareDelay); }

// A message's text, followed by what is on the first card's label.
std::string withLabel(std::string const& text);

// Whether the agent drives either of the card's ECBs on.
bool mainPowerOn(Sim::Card const& card);

}  // namespace Testing
