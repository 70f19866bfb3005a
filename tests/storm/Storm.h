// One storm: a chassis of random cards, a run of random blows with random pauses between them, and
// then a calm in which every card has to come up. Its seed decides all of it.
#pragma once

#include "platform/vek/introspection/GenericIf.h"
#include "storm/Dice.h"
#include "storm/Referee.h"
#include "support/AgentTest.h"

namespace Testing {

class Storm : private AgentSandbox {
 public:
  // Hears, line by line, what the storm does and what the agent publishes, logs and traces.
  using Listener = std::function<void(std::string const& line)>;
  enum class Traces { off, on };

  Storm(std::uint64_t seed, Listener listener, Traces traces);
  ~Storm();

  // Stops at the test's first failure.
  void run();

 private:
  // An action or a pause. Either is about the card that the storm is aimed at.
  struct Move {
    char const* name;
    std::size_t weight;
    void (*make)(Storm&);
  };
  static std::vector<Move> const actions;
  static std::vector<Move> const pauses;

  template <class... Words>
  void tell(Words const&... words) const {
    std::ostringstream line;
    ((line << ' ' << words), ...);
    tellLine(line.str());
  }
  void tellLine(std::string line) const;
  Sim::Card& card() const { return chassis.card(target_); }
  Power::SoftwareFuse& fuse() const { return *chassis.database().powerFuse; }

  // Storm.cpp
  void rage();
  void make(Move const& move);
  void letToolsEnd();
  void endFaults();
  void withdrawForgottenEjectorRequest();
  bool inService() const;
  void checkEveryCardComesUp();
  void checkOnlyThePipesAreOpen() const;

  // Client.cpp: a client of the generic interfaces, which keeps what it has read.
  enum class Kind { root, stageMachine, reactor, driver, machine };
  struct Held {
    Kind kind;
    Vek::Name card;
    Vek::Ptr<Vek::GenericIf> object;
    // When the client first found it dropped: a driver's or a machine's state; how many of its
    // children a root still held, or whether a stage machine still had its root.
    bool seenDropped = false;
    std::optional<std::uint32_t> stateWhenDropped = std::nullopt;
  };
  struct HeldWalk {
    Vek::Ptr<Vek::GenericIf> reactor;
    Vek::GenericIf::AttributeIteratorConst position;
  };
  void takeHold();
  void callWhatIsDropped();
  void checkWhatIsDroppedStaysPut();
  void letGo();
  bool stillOwned(Held const& held) const;
  std::vector<Held> dropped() const;
  static std::optional<std::uint32_t> stateOf(Held const& held);
  static void callEverythingThatActs(Held const& held);

  // Moves.cpp
  Sim::CardMakeup anyMakeup();
  Sim::FpgaMakeup anyFpga();
  Sim::ToolBehaviour anyToolBehaviour();
  Hardware::Xilinx::ReconfigState anyReconfigOutcome();
  Sim::Input holdAnyInput();
  void glitch();
  void moveEjector();
  void reportPowerOffReadiness();
  void requestPowerCycleAtAnyTime();
  void writeToPipe(std::string const& bytes);
  void writeJunk();
  void changeTools();
  void changeImages();
  void changeReconfigOutcomes();
  void insertAnyCard();
  void startAgent();
  void passTurns(std::size_t turns);
  void passSteps(std::size_t steps);
  void passUpTo(Vek::Seconds longest);

  Dice dice_;
  Listener listener_;
  Referee referee_{chassis};
  Vek::Name target_;
  std::size_t cardStateChanges_ = 0;
  std::size_t descriptorsWithoutCards_ = openDescriptors();
  std::vector<Held> held_;
  std::vector<HeldWalk> walks_;
};

}  // namespace Testing
