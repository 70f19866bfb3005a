// A simulated chassis: the cards, the state database and the other agents around ours. It meets the
// agent only through the database and the agent's factory, as a real one would.
#pragma once

#include "platform/agentbase/CAgent.h"
#include "sim/Card.h"
#include "sim/Fuses.h"

namespace Sim {

// The cell, the slot and the run directory are the supervisor's; set them before making one.
class Chassis {
 public:
  using Cards = std::map<Vek::Name, std::unique_ptr<Card>, Hardware::Card::BySlot>;
  using CardStateSink = std::function<void(Vek::Name const& card, Card::CardState)>;

  // What a programming tool that the agent started works on.
  struct ToolRun {
    Vek::Name card;
    Vek::Name fpga;
    // `configure` or `program`.
    std::string step;
  };

  static constexpr std::uint16_t defaultCardCount = 4;

  Chassis();
  Chassis(Chassis const&) = delete;
  Chassis& operator=(Chassis const&) = delete;
  // Shuts down, and waits for the tools that still run however long they take.
  ~Chassis();

  // Pulls the cards, so that the agent removes their pipes, lets the tools that hang go on and ends
  // the agent. Tools that still run are left to whoever started the chassis.
  void shutDown();

  Database const& database() const { return database_; }

  // The agent leaves the cards alone until its stage has been released, which is for good.
  void startAgent(AgentBase::RootFactory* factory);
  void releaseStage();
  // The one place where an agent ends. The cards stay as they are, for the next agent.
  void stopAgent();
  void restartAgent() { startAgent(factory_); }
  Vek::Ptr<AgentBase::CAgent> const& agent() const { return agent_; }

  // A card of that name is replaced in one change of the configuration, and is destroyed.
  Card& insert(Vek::Name const& name, CardMakeup const& makeup = {});
  // Fabric1 and up. The first four differ, so that together they take every main road.
  void insertDefaultCards(std::uint16_t count = defaultCardCount);
  // Destroys the card. Card::presentIs pulls one that is to come back.
  void remove(Vek::Name const& name);
  Card& card(Vek::Name const& name) const { return *cards_.at(name); }
  Cards const& cards() const { return cards_; }
  // Empty for a command that is not the tool's, or for an image that no card's FPGA holds.
  std::optional<ToolRun> toolRun(std::vector<std::string> const& command) const;

  // The operator's requests. A power-off request outlasts the ejector handle's, and the reverse.
  void requestPowerOff(Vek::Name const& card, Vek::String8 const& reason = "operator");
  void withdrawPowerOff(Vek::Name const& card) { fuses_->operatorRequestIs(card, ""); }
  void requestPowerCycle(Vek::Name const& card);

  // Hears every change of a published card state, inside the agent's write.
  void cardStateSinkIs(CardStateSink sink) { cardStateSink_ = std::move(sink); }

 private:
  class StatusWatcher;

  void handleCardStatus(Vek::Name const& name);
  void handleCardState(Hardware::Card::CardStatus const& status);

  Database database_;
  Vek::Ptr<Fuses> fuses_ = Vek::make<Fuses>(database_);
  Cards cards_;
  std::uint16_t cardsMade_ = 0;

  Vek::Ptr<StatusWatcher> statusWatcher_;
  std::map<Vek::Name, Vek::Ptr<Vek::Observer>> stateObservers_;
  CardStateSink cardStateSink_;

  Vek::Ptr<Redundancy::RedundancyStatus> redundancy_;
  AgentBase::RootFactory* factory_ = nullptr;
  Vek::Ptr<AgentBase::CAgent> agent_;
};

}  // namespace Sim
