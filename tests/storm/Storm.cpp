// The course of a storm, and what must be true once it is over.
#include "storm/Storm.h"

#include "introspection/Client.h"
#include "platform/vek/Log.h"
#include "platform/vek/Trace.h"

namespace Testing {
namespace {

constexpr std::size_t cardCount = 3;
constexpr std::size_t actionCount = 40;

Vek::Name cardName(std::size_t index) { return Vek::format("Fabric%zu", index + 1); }

}  // namespace

Storm::Storm(std::uint64_t seed, Listener listener, Traces traces)
    : dice_(seed), listener_(std::move(listener)) {
  registerModel();  // The storm's client reads the agent through its generic interfaces.
  chassis.cardStateSinkIs([this](Vek::Name const& card, CardState state) {
    tell(card, "is", state);
    ++cardStateChanges_;
    referee_.handleCardState(card, state);
  });
  Vek::logSinkIs([this](Vek::LogRecord const& log) { tell(log.handle.id(), log.text); });
  Vek::traceSinkIs([this](Vek::TraceRecord const& trace) { tell("   ", trace.text); });
  if (traces == Traces::on) {
    recordTraces("Card");
    recordTraces("UpgradableFpga");
  }
}

// The chassis goes after the listener, and the agent has more to say while it does.
Storm::~Storm() {
  Vek::logSinkIs([](auto const&) {});
  Vek::traceSinkIs([](auto const&) {});
}

// The directory's name is the one thing that differs between two runs of a seed.
void Storm::tellLine(std::string line) const {
  auto const& path = directory().native();
  if (auto const at = line.find(path); at != std::string::npos) line.replace(at, path.size(), ".");
  listener_(Vek::format("%.3f", elapsed()).str() + Vek::escapeControlCharacters(line));
}

void Storm::run() {
  for (std::size_t index = 0; index < cardCount; ++index) {
    target_ = cardName(index);
    insertAnyCard();
  }
  rage();
  if (testing::Test::HasFailure()) return;
  endFaults();
  checkEveryCardComesUp();
  checkWhatIsDroppedStaysPut();
  letGo();
  checkOnlyThePipesAreOpen();
}

// Each storm does without some of the actions. The long ways, as that to the last hard reset, are
// only ever gone when nothing releases the fault, swaps the card or restarts the agent.
void Storm::rage() {
  auto repertoire = actions;
  for (auto& action : repertoire) action.weight *= dice_.oneOf({0, 1, 1, 3});
  repertoire.front() = actions.front();

  for (std::size_t count = 0; count < actionCount && !testing::Test::HasFailure(); ++count) {
    if (dice_.oneIn(3)) target_ = cardName(dice_.below(cardCount));
    if (!chassis.agent() && dice_.oneIn(3)) startAgent();
    make(dice_.weighted(repertoire));
    make(dice_.weighted(pauses));
  }
}

void Storm::make(Move const& move) {
  tell(">", target_, move.name);
  move.make(*this);
  letToolsEnd();
  checkWhatIsDroppedStaysPut();
}

// The tools are real processes. A move that raced with one would not replay.
void Storm::letToolsEnd() {
  if (loop.runningChildren() == 0) return;
  do {
    awaitTools();
    loop.runFor(0);
  } while (loop.waitsForChild());
}

void Storm::endFaults() {
  tell("> the faults end");
  if (!chassis.agent()) startAgent();
  for (auto const& [name, card] : chassis.cards()) {
    card->presentIs(true);
    card->releaseAll();
    chassis.withdrawPowerOff(name);
    for (auto const& image : card->config()->partialReconfigConfig) {
      image->outcome = Hardware::Xilinx::ReconfigState::done;
    }
    for (auto& fpga : card->fpgas()) {
      fpga.configureStep.behaviourIs(Sim::ToolBehaviour::succeeds);
      fpga.programStep.behaviourIs(Sim::ToolBehaviour::succeeds);
    }
    letToolsEnd();
  }
  settle();
  for (auto const& [name, card] : chassis.cards()) {
    target_ = name;
    withdrawForgottenEjectorRequest();
  }
}

// The one way in which a card stays down. An open handle's request outlives the driver that filed
// it, and a driver reads the handle only when it moves. So when the handle was closed while no
// driver looked, or the slot's next card has none, the request stands until somebody takes it out.
void Storm::withdrawForgottenEjectorRequest() {
  auto& requests = *chassis.database().ejectorFuse;
  if (requests.powerOffRequested(target_).empty()) return;
  if (driver(target_)->ejectorState() != Bayward::PcieCardDriver::ejectorHandleUnknown) return;
  tell(">", target_, "withdraw the forgotten ejector request");
  requests.powerOffRequestedDel(target_);
}

// Being published as powered on is not enough: a held input may have fooled the driver. Only a card
// without ECB pins is on by definition.
bool Storm::inService() const {
  if (card().state() != CardState::poweredOn) return false;
  if (!card().config()->ecbOn1Pin.config) return true;
  auto const* const pcieSwitch = card().pcieSwitch();
  return card().config()->pcieReady() && (!pcieSwitch || pcieSwitch->status->inService());
}

void Storm::checkEveryCardComesUp() {
  loop.runFor(patience);
  for (auto const& [name, card] : chassis.cards()) {
    target_ = name;
    if (inService()) continue;
    tell(">", name, "gets its one power-cycle request");
    dice_.oneIn(2) ? chassis.requestPowerCycle(name) : writeToPipe(powerCycleMessage("calm"));
  }
  loop.runFor(patience);
  for (auto const& [name, card] : chassis.cards()) {
    target_ = name;
    EXPECT_TRUE(inService()) << name << " stays down, published as " << card->state();
  }
}

void Storm::checkOnlyThePipesAreOpen() const {
  EXPECT_EQ(openDescriptors(), descriptorsWithoutCards_ + cardCount);
}

}  // namespace Testing
