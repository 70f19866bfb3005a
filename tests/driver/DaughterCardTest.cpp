// A card's status lists the daughter cards that its configuration does, however they got there.
#include "support/AgentTest.h"

namespace Testing {
namespace {

using Hardware::DaughterCard::DaughterCardConfig;
using testing::ElementsAre;
using testing::IsEmpty;

// The tests edit the card's configuration directly and read the result back from its status, which
// the agent has to bring into line.
class DaughterCards : public AgentTest {
 protected:
  auto& configured() const { return chassis.card(firstCard).config()->daughterCardConfig; }
  void fit(Vek::Name const& name) { configured().insert(Vek::make<DaughterCardConfig>(name)); }

  // The names in the status. Each entry is expected to be linked to its configuration.
  std::vector<std::string> mirrored() {
    // The agent hears of changes later, so the status is worth reading only after the loop has
    // run.
    settle();
    std::vector<std::string> names;
    for (auto const& entry : chassis.card(firstCard).status()->daughterCardStatus()) {
      // This compares objects, not names. A daughter card refitted under its old name must be
      // linked to the new configuration, or the entry would still point to the replaced one.
      EXPECT_EQ(entry->config(), configured()(entry->name()));
      names.push_back(entry->name().str());
    }
    return names;
  }
};

TEST_F(DaughterCards, AreMirroredAsTheyComeChangeAndGo) {
  powerOn({.daughterCards = {"A"}});
  EXPECT_THAT(mirrored(), ElementsAre("A"));
  recordTraces("Card");

  fit("B");
  EXPECT_THAT(mirrored(), ElementsAre("A", "B"));
  // The name is already there, so the list stays the same, but the replacement is traced as
  // another discovery.
  fit("B");
  EXPECT_THAT(mirrored(), ElementsAre("A", "B"));
  configured().erase("A");
  EXPECT_THAT(mirrored(), ElementsAre("B"));
  fit("C");
  // C comes and goes before the agent looks. Its discovery is never traced, just its deletion,
  // which makes four traces for five changes.
  configured().erase("C");
  EXPECT_THAT(mirrored(), ElementsAre("B"));

  EXPECT_THAT(traces, ElementsAre("1 Fabric1 handleDaughterCardConfig: daughter B discovered",
                                  "1 Fabric1 handleDaughterCardConfig: daughter B discovered",
                                  "1 Fabric1 handleDaughterCardConfig: daughter A deleted",
                                  "1 Fabric1 handleDaughterCardConfig: daughter C deleted"));
}

TEST_F(DaughterCards, AreMirroredWhenTheirChangesArriveCoalesced) {
  insert({.daughterCards = {"A", "B", "C", "D"}});
  // Nothing has settled since the insertion, so the first four cards and these four changes reach
  // the agent together: A and B go, C is replaced and E is new.
  configured().erase("A");
  configured().erase("B");
  fit("C");
  fit("E");
  EXPECT_THAT(mirrored(), ElementsAre("C", "D", "E"));

  configured().clear();
  EXPECT_THAT(mirrored(), IsEmpty());
}

TEST_F(DaughterCards, ThatChangedWhileTheAgentWasAwayAreMirroredWhenItStarts) {
  powerOn({.daughterCards = {"A", "B"}});
  chassis.stopAgent();
  // No agent hears these two changes. The one that starts has to find out by comparison that A is
  // to go and C is to be added.
  configured().erase("A");
  fit("C");
  chassis.restartAgent();
  EXPECT_THAT(mirrored(), ElementsAre("B", "C"));
}

}  // namespace
}  // namespace Testing
