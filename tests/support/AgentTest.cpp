/*
 * Runs the agent on the simulated chassis and waits for what it does. The waits run the event loop
 * until a condition holds or a limit has passed, and a failed one reports what was found instead.
 * Conditions look at the drivers, which are reached through the agent's root, or at `logs`, which
 * the base class's sink extends while the loop runs. Checks on new messages therefore note the
 * length of `logs` first and look at what lies beyond it.
 */
#include "support/AgentTest.h"

#include <fcntl.h>

#include <algorithm>

namespace Testing {

AgentSandbox::AgentSandbox(Agent agent) {
  if (agent == Agent::notStarted) return;
  chassis.startAgent(rootFactory);
  chassis.releaseStage();
}

Vek::Ptr<Bayward::Root> AgentSandbox::root() const {
  return Vek::dynamicCast<Bayward::Root>(chassis.agent());
}

// Null while there is no root, or while the root has no reactor, so callers test the result before
// they use it.
Vek::Ptr<Bayward::PcieCardDriver> AgentSandbox::driver(Vek::Name const& card) const {
  auto const reactor = root() ? root()->reactor() : nullptr;
  return reactor ? reactor->pcieCardDriver(card) : nullptr;
}

Sim::Card& AgentSandbox::powerOn(Sim::CardMakeup const& makeup, Vek::Name const& card) {
  auto& inserted = insert(makeup, card);
  EXPECT_TRUE(runUntil(DriverState::poweredOn, card));
  return inserted;
}

testing::AssertionResult AgentSandbox::runUntil(DriverState state, Vek::Name const& card,
                                                Vek::Seconds limit) {
  // The driver is fetched anew at each check, since it may not exist when the wait begins, and may
  // be replaced or go while the loop runs.
  auto const reached = [&] {
    auto const current = driver(card);
    return current && current->state() == state;
  };
  if (loop.runFor(limit, reached)) return testing::AssertionSuccess();
  return testing::AssertionFailure()
         << card << " did not reach " << Vek::stringValue(state) << " in " << limit
         << " s; it is in "
         << (driver(card) ? Vek::stringValue(driver(card)->state()) : "no driver's hands");
}

// An empty chassis counts as all on, and succeeds without a driver.
testing::AssertionResult AgentSandbox::runUntilAllOn(Vek::Seconds limit) {
  auto const isOn = [this](auto const& slot) {
    auto const current = driver(slot.first);
    return current && current->state() == DriverState::poweredOn;
  };
  auto const& cards = chassis.cards();
  if (loop.runFor(limit, [&] { return std::ranges::all_of(cards, isOn); })) {
    return testing::AssertionSuccess();
  }
  // With no time left to run, this call serves as the report: it names the first card that is not
  // on, and the state that its driver is in.
  return runUntil(DriverState::poweredOn, std::ranges::find_if_not(cards, isOn)->first, 0);
}

// The count takes in what was logged before the call. To await a second message with the same id,
// pass 2.
testing::AssertionResult AgentSandbox::runUntilLogged(std::string const& id, std::size_t count,
                                                      Vek::Seconds limit) {
  if (loop.runFor(limit, [&] { return logged(id).size() >= count; })) {
    return testing::AssertionSuccess();
  }
  return testing::AssertionFailure()
         << id << " was logged " << logged(id).size() << " times, not " << count;
}

Vek::Seconds AgentSandbox::timeUntil(DriverState state) {
  auto const start = elapsed();
  EXPECT_TRUE(runUntil(state));
  return elapsed() - start;
}

testing::AssertionResult AgentSandbox::logsAfter(Vek::Seconds delay, std::string const& text) {
  auto const start = elapsed();
  // The index that the next message will have. With 3 messages so far it is 3; if the loop stops
  // at a size of 5, two came together, and the check for exactly one fails.
  auto const next = logs.size();
  if (!loop.runFor(patience, [&] { return logs.size() > next; })) {
    return testing::AssertionFailure() << "nothing was logged";
  }
  auto const took = logs[next].time - start;
  bool const expected =
      logs.size() == next + 1 && logs[next].text == text && testing::Value(took, about(delay));
  return testing::AssertionResult(expected) << logs.size() - next << " logged after " << took
                                            << " s, beginning with: " << logs[next].text;
}

testing::AssertionResult AgentSandbox::logsNothing() {
  auto const next = logs.size();
  loop.runFor(patience);
  if (logs.size() == next) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "logged: " << logs[next].text;
}

void AgentSandbox::settle() { loop.runFor(10 * Sim::hardwareDelay); }

void AgentSandbox::awaitTools() {
  loop.runUntil(Vek::never, [this] { return !loop.waitsForChild(); });
}

// The space at the end of the prefix keeps Fabric1 from matching Fabric10. What follows it is the
// state's name: "4 Fabric1 handleState ecbOn" gives ecbOn.
std::vector<DriverState> AgentSandbox::statesEntered(Vek::Name const& card) const {
  auto const entry = "4 " + card.str() + " handleState ";
  std::vector<DriverState> states;
  for (auto const& trace : traces) {
    if (!trace.starts_with(entry)) continue;
    states.push_back(Vek::enumInstance<DriverState>(Vek::String8(trace.substr(entry.size()))));
  }
  return states;
}

void AgentSandbox::writePipe(std::string const& bytes, Vek::Name const& card) const {
  auto const path = Hardware::Card::CardStatus::powerRequestPipePath(card);
  // Without O_NONBLOCK, opening a pipe that nobody reads would block this thread, which is also
  // the one that runs the agent. With it, open fails and the assertion says so.
  Vek::UniqueFd const pipe(open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
  ASSERT_TRUE(pipe) << "nobody reads " << path;
  EXPECT_EQ(write(pipe.get(), bytes.data(), bytes.size()), std::ssize(bytes));
}

std::string AgentSandbox::powerCycleMessage(std::string const& reason) {
  // A byte of 1, a length that counts the final null, the reason and the null: "test" becomes 1,
  // 5, t, e, s, t, 0. The length has one byte, so a reason may have 254 characters at most. The
  // null is added as a character, since an empty literal would add nothing.
  return std::string{'\1', static_cast<char>(reason.size() + 1)} + reason + '\0';
}

std::string withLabel(std::string const& text) {
  return text + " model: BW-FABRIC rev: 01.00 serial number: SN-" + firstCard;
}

bool mainPowerOn(Sim::Card const& card) {
  return card.pinConfig(Signal::ecbOn1)->value() || card.pinConfig(Signal::ecbOn2)->value();
}

}  // namespace Testing
