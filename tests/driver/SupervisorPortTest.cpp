// The two searches for the supervisor's bridge to a card, and what is written to the one they find.
#include "support/AgentTest.h"

namespace Testing {
namespace {

using namespace Hardware::PcieSwitch;
using testing::AllOf;
using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::StartsWith;

constexpr char const* switchesPath = "hardware/cell/1/pcieSwitch/plx/config";

// A card between two others, so that neither the first bridge nor the last is the right one.
struct Wiring : AgentSandbox {
  // The card under test goes in second, so its link and bridge carry the number 2 in the names
  // that the tests expect.
  Sim::CardSwitch& insertAmongOthers(Sim::CardMakeup const& makeup = {}) {
    insert({}, "Before");
    auto& card = insert(makeup);
    insert({}, "After");
    return *card.pcieSwitch();
  }

  // Every bridge that has been reset or disabled.
  std::vector<std::string> requests() const {
    std::vector<std::string> all;
    for (auto const& bridge : database.supervisorSwitch->bridge) {
      auto const name = bridge->name().str();
      // Adds the entry as many times as the bridge was reset, so a repeated reset shows as a
      // repeated entry and a bridge without one adds nothing.
      all.insert(all.end(), bridge->resetBridge(), "reset " + name);
      if (bridge->disableDownstreamPort()) all.push_back("disable " + name);
    }
    return all;
  }

  // Replaces the port table of the card's upstream bridge.
  void uplinksAre(decltype(Port::portTable) const& table) const {
    // The table is set on a new port and a new bridge status, which is then inserted under the
    // name that the search looks for.
    auto const port = Vek::make<Port>("Uplinks");
    port->portTable = table;
    auto const upstream = Vek::make<BridgeStatus>("UpstreamBridge");
    upstream->port = port;
    cardSwitch().status->bridge.insert(upstream);
  }

  Sim::CardSwitch& cardSwitch() const { return *chassis.card(firstCard).pcieSwitch(); }

  Sim::Database const& database = chassis.database();
};

// Wiring is kept apart from the test class so that a table-driven test can build a new one for
// each row.
struct SupervisorPort : testing::Test, Wiring {};

Vek::Ptr<PortRecord const> link(char const* name, std::uint8_t cell) {
  return Vek::make<PortRecord>(name, cell);
}

TEST_F(SupervisorPort, TheDriverTakesTheFirstBridgeThatNamesItsCard) {
  // This bridge names the card too and is inserted earlier, yet the driver takes BridgeToSwitch2.
  // The first bridge is therefore not the one inserted first.
  auto const second = Vek::make<BridgeConfig>("Second");
  second->cardName = firstCard;
  database.supervisorSwitch->bridge.insert(second);
  recordTraces("Card");
  auto const first = insertAmongOthers().supervisorBridge;
  EXPECT_EQ(driver()->supeDownstreamBrConfig(), first);
  EXPECT_THAT(traces,
              Contains("4 Fabric1 found supeDownstreamBr SupervisorSwitch:BridgeToSwitch2"));

  // A bridge that names no card is not guessed at: the driver is left without a configuration.
  insert({.bridgeNamesCard = false}, "Unnamed");
  EXPECT_FALSE(driver("Unnamed")->supeDownstreamBrConfig());
}

TEST_F(SupervisorPort, TheResetterFollowsTheLinkAndEitherResetsOrDisables) {
  // Since the bridge does not name its card, the resetter can reach it only by way of the card's
  // own upstream port.
  insertAmongOthers({.bridgeNamesCard = false});
  auto const forResets = driver()->supePciePortResetter();
  recordTraces("Card");
  driver()->resetStuckDownstreamSupePort();
  EXPECT_THAT(traces, ElementsAre("0 Fabric1 void Bayward::SupePciePortResetter::init(const Ptr&)",
                                  "0 Fabric1 virtual void Bayward::SupePciePortResetter::"
                                  "doMountsComplete(Statra::MountStatus, const Ptr&)",
                                  "4 Fabric1  resetting/disabling supe downstream port ",
                                  "4 Fabric1 notifying (reset) BridgeToSwitch2"));
  EXPECT_THAT(requests(), ElementsAre("reset BridgeToSwitch2"));
  // The reset went through the resetter that the driver already had. Only a change of purpose
  // makes a new one.
  EXPECT_EQ(driver()->supePciePortResetter(), forResets);

  driver()->disableDownstreamSupePort();
  auto const forDisabling = driver()->supePciePortResetter();
  EXPECT_NE(forDisabling, forResets);
  EXPECT_EQ(traces.back(), "4 Fabric1 notifying (disable) BridgeToSwitch2");
  EXPECT_THAT(requests(), ElementsAre("reset BridgeToSwitch2", "disable BridgeToSwitch2"));

  // Going back to resetting makes a third resetter; the one used before is not taken up again.
  driver()->resetStuckDownstreamSupePort();
  EXPECT_THAT(driver()->supePciePortResetter(),
              testing::Not(testing::AnyOf(forResets, forDisabling)));
  EXPECT_EQ(traces.back(), "4 Fabric1 notifying (reset) BridgeToSwitch2");
}

TEST_F(SupervisorPort, TheFirstPortThatLeadsToThisSupervisorDecides) {
  insertAmongOthers();
  // Port 0 leads to a supervisor in cell 2 and is passed over. Port 1 is the first that leads to
  // cell 1, so its record decides and BridgeToSwitch3 is reset, although port 2 names the card's
  // usual link.
  uplinksAre({{0, link("Switch1ToSupervisor1", 2)},
              {1, link("Switch3ToSupervisor1", 1)},
              {2, link("Switch2ToSupervisor1", 1)}});
  driver()->resetStuckDownstreamSupePort();
  EXPECT_THAT(requests(), ElementsAre("reset BridgeToSwitch3"));
}

TEST_F(SupervisorPort, OnlyTheFirstSupervisorBridgeOnTheLinkIsWritten) {
  insertAmongOthers();
  auto const twin = Vek::make<BridgeStatus>("AlsoToSwitch2");
  // Both bridges now share one port, so both match the link. The twin is inserted last, but its
  // name sorts before BridgeToSwitch2, and it is the one written.
  twin->port = database.supervisorSwitchStatus->bridge("BridgeToSwitch2")->port;
  database.supervisorSwitchStatus->bridge.insert(twin);
  database.supervisorSwitch->bridge.insert(Vek::make<BridgeConfig>(twin->name()));
  driver()->resetStuckDownstreamSupePort();
  EXPECT_THAT(requests(), ElementsAre("reset AlsoToSwitch2"));
}

TEST(SupervisorPortOutOfReach, IsTracedWithTheMissingLinkAndNoBridgeIsWritten) {
  // Each row cuts the path from the card to the supervisor's bridge at one place and names what
  // the last trace must mention. Some places are cut in two ways: the upstream bridge may be
  // absent or have no port, and the upstream port may lead to another cell or be listed under
  // noPort with a record that would otherwise fit.
  struct {
    char const* missing;
    void (*cut)(Wiring&);
  } const rows[] = {
      {"supervisor switch configuration",
       [](Wiring& test) { test.database.entityManager->entityDel(switchesPath); }},
      {"the card's switch", [](Wiring& test) { test.driver()->pcieSwitchConfigIs(nullptr); }},
      {"the card's switch", [](Wiring& test) { test.driver()->pcieSwitchStatusIs(nullptr); }},
      {"UpstreamBridge", [](Wiring& test) { test.cardSwitch().status->bridge.clear(); }},
      {"UpstreamBridge",
       [](Wiring& test) {
         test.cardSwitch().status->bridge.insert(Vek::make<BridgeStatus>("UpstreamBridge"));
       }},
      {"upstream port",
       [](Wiring& test) {
         test.uplinksAre({{0, link("Switch2ToSupervisor1", 2)}});
       }},
      {"upstream port",
       [](Wiring& test) {
         test.uplinksAre({{Port::noPort, link("Switch2ToSupervisor1", 1)}});
       }},
      {"Switch2ToSupervisor1",
       [](Wiring& test) {
         test.database.supervisorSwitchStatus->bridge.insert(
             Vek::make<BridgeStatus>("BridgeToSwitch2"));
       }},
      {"SupervisorSwitch", [](Wiring& test) { test.database.supervisorSwitch->status = nullptr; }},
      {"BridgeToSwitch2",
       [](Wiring& test) { test.database.supervisorSwitch->bridge.erase("BridgeToSwitch2"); }},
  };
  for (auto const& row : rows) {
    SCOPED_TRACE(&row - rows);
    // Each row needs wiring of its own, because a cut is not mended afterwards.
    Wiring test;
    test.insertAmongOthers();
    row.cut(test);
    test.recordTraces("Card");
    test.driver()->disableDownstreamSupePort();
    // The search must end with a level 1 trace about the missing piece, and the list of requests
    // shows that it did not fall back on some other bridge.
    EXPECT_THAT(test.traces.back(), AllOf(StartsWith("1 Fabric1 "), HasSubstr(row.missing)));
    EXPECT_THAT(test.requests(), testing::IsEmpty());
  }
}

TEST_F(SupervisorPort, ACardPowersOnAndOffThoughTheSupervisorsSwitchesCannotBeMounted) {
  // Deleted before the card is inserted, so its driver never has the supervisor's switches. They
  // are needed to reset the port, not to power the card.
  database.entityManager->entityDel(switchesPath);
  powerOn();
  EXPECT_FALSE(driver()->supePciConfig());
  chassis.requestPowerOff(firstCard);
  EXPECT_TRUE(runUntil(DriverState::poweredOffReadyToBeTurnedOn));
}

}  // namespace
}  // namespace Testing
