// A client of the generic interfaces that keeps what it has read: the agent's root and stage
// machine, configuration reactors, drivers, their upgrade machines and walks over the drivers,
// across restarts of the agent and changes of cards. What it holds after the owner has let go of it
// must stay where it was, and whatever the client asks of it must leave the cards, their pipes and
// their FPGAs to the objects that own them.
#include "introspection/Client.h"

#include <sys/stat.h>

#include "storm/Storm.h"
#include "support/Writes.h"

namespace Testing {
namespace {

using Bayward::PcieCardDriver;
using Machine = Bayward::UpgradableFpgaSm;

// What an operator can see of the chassis, but for the pins, which Writes records as they move.
struct Outside {
  explicit Outside(Sim::Chassis const& chassis) {
    for (auto const& [name, card] : chassis.cards()) {
      states.push_back(card->state());
      for (auto const& fpga : card->fpgas()) toolRuns += fpga.invocations().size();
      struct stat pipe {};
      auto const path = Hardware::Card::CardStatus::powerRequestPipePath(name);
      pipes.push_back(stat(path.c_str(), &pipe) == 0 && S_ISFIFO(pipe.st_mode) ? pipe.st_ino : 0);
    }
  }
  bool operator==(Outside const&) const = default;

  std::vector<CardState> states;
  std::size_t toolRuns = 0;
  std::vector<ino_t> pipes;
};

}  // namespace

void Storm::takeHold() {
  auto const live = driver(target_);
  if (!live) return;
  auto const agent = wrap(root());
  auto const reactor = get(agent, "reactor");
  auto const cardDriver = get(reactor, "pcieCardDriver", wrap(target_));
  held_.push_back({Kind::root, target_, agent});
  held_.push_back({Kind::stageMachine, target_, get(agent, "zorlanCardSsoSm")});
  held_.push_back({Kind::reactor, target_, reactor});
  held_.push_back({Kind::driver, target_, cardDriver});
  for (auto machine = live->upgradableFpgaSmMap().begin(); machine; ++machine) {
    auto const name = wrap(machine.key());
    held_.push_back({Kind::machine, target_, get(cardDriver, "upgradableFpgaSm", name)});
  }
  auto const drivers = reactor->attributeId("pcieCardDriver");
  walks_.push_back({reactor, reactor->attributeIteratorKeyConst(drivers, wrap(target_))});
  tell("  ", "the client holds", held_.size(), "objects and", walks_.size(), "walks");
}

// Objects are told apart by who they are: the agent's own word on them is what is being tested.
bool Storm::stillOwned(Held const& held) const {
  auto const live = driver(held.card);
  switch (held.kind) {
    case Kind::root: return root().get() == as<Bayward::Root*>(held.object);
    case Kind::stageMachine:
      return root() &&
             root()->zorlanCardSsoSm().get() == as<Bayward::ZorlanCardSsoSm*>(held.object);
    case Kind::reactor:
      return root() && root()->reactor().get() == as<Bayward::ConfigReactor*>(held.object);
    case Kind::driver: return live.get() == as<PcieCardDriver*>(held.object);
    case Kind::machine: {
      auto const* const machine = as<Machine*>(held.object);
      return live && live->upgradableFpgaSm(machine->name()).get() == machine;
    }
  }
  return false;
}

// A walk's driver is whichever it stands at now.
std::vector<Storm::Held> Storm::dropped() const {
  std::vector<Held> found;
  for (auto const& held : held_) {
    if (!stillOwned(held)) found.push_back(held);
  }
  for (auto const& walk : walks_) {
    if (!walk.reactor->attributeIterator_nonNull(walk.position)) continue;
    auto const member = walk.reactor->attributeIterator_iterObj(walk.position);
    Held const held{Kind::driver, as<PcieCardDriver*>(member)->name(), member};
    if (!stillOwned(held)) found.push_back(held);
  }
  return found;
}

std::optional<std::uint32_t> Storm::stateOf(Held const& held) {
  auto const count = [&](std::initializer_list<char const*> children) {
    auto const present = [&](char const* child) { return get(held.object, child) != nullptr; };
    return static_cast<std::uint32_t>(std::ranges::count_if(children, present));
  };
  switch (held.kind) {
    case Kind::root: return count({"reactor", "zorlanCardSsoSm"});
    case Kind::stageMachine: return count({"root"});
    case Kind::reactor: return std::nullopt;
    case Kind::driver: return as<DriverState>(get(held.object, "state"));
    case Kind::machine: return as<Machine::SmState>(get(held.object, "smState"));
  }
  return std::nullopt;
}

void Storm::callEverythingThatActs(Held const& held) {
  auto const& object = held.object;
  switch (held.kind) {
    case Kind::root: askToStartAgain(object); return;
    case Kind::stageMachine: call(object, "createSm"); return;
    case Kind::reactor: call(object, "handleCardConfig", {wrap(Vek::String8(held.card))}); return;
    case Kind::driver:
      call(object, "doSetState", {wrap(DriverState::bringUp)});
      call(object, "handlePowerCyclePipe", {text("held")});
      call(object, "cleanupRequestPipe");
      call(object, "doCleanup");
      call(object, "setupRequestPipe");
      set(object, "state", wrap(DriverState::poweredOn));
      return;
    case Kind::machine:
      call(object, "doPrepareForUpgrade");
      call(object, "doConfigureFpga");
      call(object, "doProgramFpga");
      call(object, "setSmState", {wrap(Machine::configureFpga), wrap(0.0)});
      return;
  }
}

// Only the live driver writes a card's pins, and only the live machine runs a tool on an FPGA.
void Storm::callWhatIsDropped() {
  auto const objects = dropped();
  tell("  ", objects.size(), "of the client's objects are dropped");
  if (objects.empty()) return;

  std::vector<std::unique_ptr<Writes>> writes;
  for (auto const& [name, card] : chassis.cards())
    writes.push_back(std::make_unique<Writes>(*card));
  Outside const before(chassis);
  for (auto const& held : objects) callEverythingThatActs(held);
  letToolsEnd();

  EXPECT_EQ(Outside(chassis), before) << "a dropped object changed a card, a pipe or an FPGA";
  for (auto const& each : writes) {
    EXPECT_THAT(each->take(), testing::IsEmpty()) << "a dropped object wrote to a card";
  }
}

// A machine that has been let go of and still moved would be a second upgrade of its FPGA, beside
// the live driver's; a driver that moved would be fighting its successor for the card.
void Storm::checkWhatIsDroppedStaysPut() {
  for (auto& held : held_) {
    bool const holdsAgent = held.kind == Kind::root || held.kind == Kind::stageMachine;
    if (holdsAgent && !stillOwned(held)) {
      EXPECT_EQ(stateOf(held), 0u) << "an agent that has ended still holds what could start it";
    }
    if (held.seenDropped) {
      EXPECT_EQ(stateOf(held), held.stateWhenDropped)
          << held.card << " has an object that moved after its owner had let go of it";
    } else if (!stillOwned(held)) {
      held.seenDropped = true;
      held.stateWhenDropped = stateOf(held);
    }
  }
}

void Storm::letGo() {
  held_.clear();
  walks_.clear();
}

}  // namespace Testing
