/*
 * Owns the cards and the agent and carries events between them. Inserting or removing a card goes
 * through its presence, and the agent's answer comes back as a card status: the watcher hears of a
 * new or deleted one and sets or drops an observer, which wakes the card and then calls the state
 * sink. Shutting down pulls the cards and releases hanging tools before it ends the agent.
 */
#include "sim/Chassis.h"

#include "platform/vek/Dir.h"
#include "sim/tool/Job.h"

namespace Sim {
namespace {

// The switchover stage that holds the card agent back.
constexpr char const* agentStage = "CardPowerAgents";

// Slot 3 gets an FPGA already at its image's revision, 44, while slot 4 has 43 installed and an
// image of 44. From slot 5 on just the parity counts: ordoPciHotpluggable is set for slot 6 but
// not for slot 5.
CardMakeup defaultMakeup(unsigned slot) {
  CardMakeup makeup{.ordoPciHotpluggable = slot % 2 == 0};
  switch (slot) {
    case 2: makeup.daughterCards = {"Daughter1"}; break;
    case 3:
      makeup.fpgas = {{.installedRevision = 44, .imageRevision = 44}};
      makeup.partialReconfigs = {Hardware::Xilinx::ReconfigState::done};
      break;
    case 4: makeup.fpgas = {{.installedRevision = 43, .imageRevision = 44}}; break;
  }
  return makeup;
}

}  // namespace

class Chassis::StatusWatcher : public Hardware::Card::Status::NotifieeConst {
 public:
  explicit StatusWatcher(Chassis& chassis) : chassis_(chassis) {
    NotifieeOf::notifierIs(chassis.database_.cardStatus);
    isRegisteredNotifieeIs(true);
  }

 private:
  void onCardStatus(Vek::Name const& name) override { chassis_.handleCardStatus(name); }

  Chassis& chassis_;
};

// Members are built in the order of their declaration, so database_ must stay ahead of
// statusWatcher_, which registers with its card status.
Chassis::Chassis()
    : statusWatcher_(Vek::make<StatusWatcher>(*this)),
      redundancy_(Vek::make<Redundancy::RedundancyStatus>("redundancy")) {
  putToolOnPath();
}

Chassis::~Chassis() {
  shutDown();
  auto& loop = Vek::EventLoop::global();
  // The wait can end because shutDown has released the tools that were hanging.
  loop.runUntil(Vek::never, [&] { return loop.runningChildren() == 0; });
}

void Chassis::shutDown() {
  // Cleared first, so that the state changes that follow from pulling the cards no longer reach
  // the client.
  cardStateSink_ = nullptr;
  for (auto const& [name, card] : cards_) {
    card->presentIs(false);
    for (auto& fpga : card->fpgas()) {
      fpga.configureStep.release();
      fpga.programStep.release();
    }
  }
  stopAgent();
}

void Chassis::startAgent(AgentBase::RootFactory* factory) {
  stopAgent();
  // Kept for restartAgent, which passes it in again.
  factory_ = factory;
  agent_ = Vek::Ptr<AgentBase::CAgent>::adopt(factory(agentName));
  Vek::Dir::root()->entityIs(agent_);  // Where introspection finds it by name.
  agent_->start(database_.entityManager, redundancy_);
}

// The directory and the chassis are all that own an agent. A client may hold it still, so it is
// retired as every owner retires what it lets go of.
void Chassis::stopAgent() {
  Vek::Dir::root()->entityDel(agentName);
  // The exchange empties agent_ before vekRetire runs, so a second stopAgent finds nothing to
  // retire.
  if (auto const agent = std::exchange(agent_, nullptr)) agent->vekRetire();
}

void Chassis::releaseStage() { redundancy_->releaseStage(agentStage); }

Card& Chassis::insert(Vek::Name const& name, CardMakeup const& makeup) {
  auto made = std::make_unique<Card>(database_, name, ++cardsMade_, makeup);
  auto& card = *(cards_[name] = std::move(made));
  // The card becomes present after it is in cards_, so that a status published for it can find and
  // wake it.
  card.presentIs(true);
  return card;
}

void Chassis::insertDefaultCards(std::uint16_t count) {
  for (unsigned slot = 1; slot <= count; ++slot) {
    insert(Vek::format("Fabric%d", slot), defaultMakeup(slot));
  }
}

void Chassis::remove(Vek::Name const& name) {
  auto const found = cards_.find(name);
  if (found == cards_.end()) return;
  found->second->presentIs(false);
  cards_.erase(found);
}

std::optional<Chassis::ToolRun> Chassis::toolRun(std::vector<std::string> const& command) const {
  auto const job = Protocol::jobOf(command);
  if (!job) return std::nullopt;
  for (auto const& [name, card] : cards_) {
    for (auto const& fpga : card->fpgas()) {
      // Each FPGA has a directory of its own, so the image's parent is enough to tell which FPGA
      // is meant.
      if (fpga.directory() == job->image.parent_path())
        return ToolRun{name, fpga.config->name(), job->step};
    }
  }
  return std::nullopt;
}

void Chassis::requestPowerOff(Vek::Name const& card, Vek::String8 const& reason) {
  fuses_->operatorRequestIs(card, reason);
}

void Chassis::requestPowerCycle(Vek::Name const& card) {
  database_.powerFuse->powerCycleRequestedIs(card, Vek::now());
}

void Chassis::handleCardStatus(Vek::Name const& name) {
  // Dropped in either case: a deleted status needs no observer, and a new one under the same name
  // needs its own.
  stateObservers_.erase(name);
  if (auto const status = database_.cardStatus->cardStatus(name)) {
    stateObservers_[name] =
        Vek::make<Vek::Observer>(status, [this, status](auto) { handleCardState(*status); });
  }
}

void Chassis::handleCardState(Hardware::Card::CardStatus const& status) {
  // The status of a card that has left cards_ can still change. No card is woken then, but the
  // sink hears of it.
  if (auto const card = cards_.find(status.name()); card != cards_.end()) card->second->wake();
  if (cardStateSink_) cardStateSink_(status.name(), status.state());
}

}  // namespace Sim
