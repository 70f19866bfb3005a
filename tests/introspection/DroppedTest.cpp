// What a client can still do with an object that its owner has let go of: read it, and nothing
// else. Whatever it asks of it, the card stays with the objects that drive it now.
#include "introspection/Client.h"
#include "support/Writes.h"

namespace Testing {
namespace {

using testing::Contains;
using testing::IsEmpty;

constexpr Sim::FpgaMakeup outdated{.installedRevision = 43, .imageRevision = 44};

class DroppedObject : public IntrospectionTest {
 protected:
  static bool hasPipe() {
    auto const path = Hardware::Card::CardStatus::powerRequestPipePath(firstCard).str();
    return std::filesystem::is_fifo(path);
  }

  // Each call that could act, through the generic interface as a client makes it.
  static void callEverythingThatActs(If const& driver) {
    call(driver, "doSetState", {wrap(DriverState::bringUp)});
    call(driver, "handlePowerCyclePipe", {text("held")});
    call(driver, "cleanupRequestPipe");
    call(driver, "doCleanup");
    call(driver, "setupRequestPipe");
    call(driver, "handleState");
    set(driver, "state", wrap(DriverState::poweredOffByUser));
  }
};

// An upgrade machine waits for its bridge when the agent stops. The bridge comes; nobody flashes.
TEST_F(DroppedObject, AHeldDriversUpgradeEndsWithTheAgent) {
  auto& card = insert({.fpgas = {outdated}});
  card.hold(Signal::upstreamBridgePresent, false);
  ASSERT_TRUE(runUntil(DriverState::runFpgaUpgrade));
  If const held = wrap(driver());
  If const machine = get(held, "upgradableFpgaSm", name("Fpga0"));
  auto const waits = as<Bayward::UpgradableFpgaSm::SmState>(get(machine, "smState"));

  chassis.stopAgent();
  card.releaseAll();
  loop.runFor(patience);
  call(machine, "doConfigureFpga");
  call(machine, "doProgramFpga");

  EXPECT_EQ(as<Bayward::UpgradableFpgaSm::SmState>(get(machine, "smState")), waits);
  EXPECT_TRUE(as<Bayward::PcieCardDriver*>(held)->upgradableFpgaSmMap().empty());
  EXPECT_THAT(card.fpga().invocations(), IsEmpty());
  EXPECT_THAT(logged("HARDWARE_FPGA_UPGRADED"), IsEmpty());
}

// The chassis stops the agent as an upgrade begins, while a client holds on to the old agent: to
// its root, which only the platform owns, or to what hangs below it.
TEST(DroppedAgent, LeavesTheNextAgentTheOnlyUpgradeWhateverAClientHolds) {
  enum Hold : unsigned { root = 1, stageMachine = 2, reactor = 4, walk = 8 };
  struct Held {
    If root, stageMachine, reactor;
    std::optional<Vek::GenericIf::AttributeIteratorConst> walk;
  };
  struct Row {
    unsigned holds;
    bool bridgeWaits;
  };
  Row const rows[] = {
      {root, false},
      {root, true},
      {root | stageMachine, false},
      {root | reactor | walk, false},
      {reactor | walk, true},
  };

  registerModel();
  for (auto const& [holds, bridgeWaits] : rows) {
    SCOPED_TRACE(testing::Message() << "holds " << holds << (bridgeWaits ? ", bridge waits" : ""));
    AgentSandbox box;
    auto& card = box.insert({.fpgas = {outdated}});
    if (bridgeWaits) card.hold(Signal::upstreamBridgePresent, false);
    ASSERT_TRUE(box.runUntil(DriverState::runFpgaUpgrade));
    auto const held = [&] {
      If const agent = wrap(box.root());
      If const configReactor = get(agent, "reactor");
      Held only;
      if (holds & root) only.root = agent;
      if (holds & stageMachine) only.stageMachine = get(agent, "zorlanCardSsoSm");
      if (holds & reactor) only.reactor = configReactor;
      if (holds & walk) {
        only.walk.emplace(
            configReactor->attributeIteratorConst(configReactor->attributeId("pcieCardDriver")));
      }
      return only;
    }();

    box.chassis.restartAgent();
    card.releaseAll();
    ASSERT_TRUE(box.runUntil(DriverState::poweredOn));
    box.settle();
    EXPECT_EQ(card.fpga().invocations().size(), 2) << "one configure and one program command";
    EXPECT_THAT(box.logged("HARDWARE_FPGA_UPGRADEFAILED"), IsEmpty());
    EXPECT_EQ(card.state(), CardState::poweredOn);

    // Whatever a client asks of the old agent, it builds nothing that could reach the card.
    Writes writes(card);
    if (auto const& agent = held.root) {
      askToStartAgain(agent);
      EXPECT_FALSE(get(agent, "reactor"));
      EXPECT_FALSE(get(agent, "zorlanCardSsoSm"));
    }
    if (auto const& machine = held.stageMachine) {
      call(machine, "createSm");
      EXPECT_FALSE(get(machine, "root"));
    }
    box.loop.runFor(AgentSandbox::patience);
    EXPECT_THAT(writes.take(), IsEmpty());
    EXPECT_EQ(card.fpga().invocations().size(), 2);
    EXPECT_EQ(box.driver()->state(), DriverState::poweredOn);
  }
}

TEST_F(DroppedObject, AnOldDriverLeavesTheCardAndThePipeToItsSuccessor) {
  auto& card = powerOn();
  If const held = wrap(driver());
  chassis.restartAgent();
  settle();
  ASSERT_EQ(driver()->state(), DriverState::poweredOn);

  Writes writes(card);
  recordTraces("Vek");
  callEverythingThatActs(held);
  EXPECT_THAT(writes.take(), IsEmpty());
  EXPECT_EQ(as<DriverState>(get(held, "state")), DriverState::poweredOn);
  EXPECT_THAT(traces,
              Contains("1 PcieCardDriver doCleanup left undone: the object no longer serves its "
                       "owner"));
  EXPECT_TRUE(hasPipe());

  writePipe(powerCycleMessage("test"));
  EXPECT_TRUE(runUntilLogged("HARDWARE_CARD_POWER_CYCLE"));
  EXPECT_THAT(writes.take(), Contains("state poweredOff"));
  EXPECT_EQ(card.state(), CardState::poweredOn);
}

TEST_F(DroppedObject, ADriverOfADroppedReactorDrivesNothingWhileTheLiveOneStillActs) {
  auto& card = powerOn();
  If const agent = wrap(root());
  If const reactor = get(agent, "reactor");
  If const held = get(reactor, "pcieCardDriver", name(firstCard));
  perform(agent, "reactor", opDel);

  Writes writes(card);
  callEverythingThatActs(held);
  call(reactor, "handleCardConfig", {text(firstCard)});
  EXPECT_THAT(writes.take(), IsEmpty());
  EXPECT_EQ(card.state(), CardState::poweredOn);
  EXPECT_FALSE(root()->reactor());

  chassis.restartAgent();
  settle();
  call(wrap(driver()), "doSetState", {wrap(DriverState::bringUp)});
  EXPECT_THAT(writes.take(), Contains("state poweredOff"));
}

// A stage machine that its root has dropped, or that a client built without one, serves nobody.
TEST_F(DroppedObject, AStageMachineWithoutItsRootBuildsNoReactor) {
  powerOn();
  If const agent = wrap(root());
  If const dropped = get(agent, "zorlanCardSsoSm");
  perform(agent, "reactor", opDel);
  perform(agent, "zorlanCardSsoSm", opDel);
  If const orphan =
      set(agent, "zorlanCardSsoSm",
          list({get(dropped, "redundancyStatus"), get(dropped, "switchoverEventConfig"),
                get(dropped, "switchoverStageName"), nullptr}));

  recordTraces("Vek");
  for (auto const& machine : {dropped, orphan}) {
    call(machine, "createSm");
    EXPECT_FALSE(get(machine, "root"));
  }
  EXPECT_FALSE(root()->reactor());
  EXPECT_THAT(traces, testing::Each("1 ZorlanCardSsoSm createSm left undone: the object no longer "
                                    "serves its owner"));
  EXPECT_EQ(traces.size(), 2);
}

// Asking is harmless, so what cannot change a driver is answered as it was while the driver served.
TEST_F(DroppedObject, AnOldDriverAnswersWhatOnlyLooks) {
  powerOn();
  If const held = wrap(driver());
  auto const answers = [&] {
    std::vector<std::optional<bool>> found;
    for (auto const& answer :
         {call(held, "allEcbPinsPresent"), call(held, "controllersPoweredOff"),
          call(held, "allEcbPins", {wrap(true)}), call(held, "allEcbPins", {wrap(false)})}) {
      found.push_back(answer ? std::optional(as<bool>(answer)) : std::nullopt);
    }
    return found;
  };
  auto const serving = answers();
  ASSERT_THAT(serving, testing::Each(testing::Ne(std::nullopt)));

  chassis.restartAgent();
  settle();
  EXPECT_EQ(answers(), serving);
}

// Every check that a live driver makes of a request comes before the one that a dropped driver
// adds, so a malformed request fails alike for both.
TEST_F(DroppedObject, AnOldDriverRefusesAMalformedRequestAsALiveOneDoes) {
  auto& card = powerOn();
  If const old = wrap(driver());
  chassis.restartAgent();
  settle();
  If const live = wrap(driver());

  struct Request {
    char const* attribute;
    Op::OpId op;
    If key;
    If value;
  };
  auto const off = wrap(DriverState::poweredOffByUser);
  auto const key = name("key");
  Request const requests[] = {
      {"doSetState", opGet, list(), {}},
      {"doSetState", opGet, list({nullptr}), {}},
      {"doSetState", opGet, off, {}},
      {"doSetState", opSet, {}, {}},
      {"doCleanup", opGet, {}, {}},
      {"doCleanup", opGet, list({off}), {}},
      {"handlePowerCyclePipe", opGet, list({wrap(1.0)}), {}},
      {"state", opSet, {}, {}},
      {"state", opSet, {}, wrap(std::uint32_t{3})},
      {"state", opSet, key, off},
      {"pointOfLoadStatus", opDel, {}, {}},
      {"pointOfLoadStatus", opSet, key, {}},
      {"delayLogSm", opSet, {}, list()},
      {"delayLogSm", opSet, {}, list({nullptr, nullptr})},
      {"upgradableFpgaSm", opSet, {}, off},
  };
  Writes writes(card);
  for (auto const& [attribute, op, requestKey, value] : requests) {
    SCOPED_TRACE(testing::Message() << attribute << " op " << op);
    auto const refusal = refusalOf([&] { perform(live, attribute, op, requestKey, value); });
    EXPECT_NE(refusal, "none");
    EXPECT_EQ(refusalOf([&] { perform(old, attribute, op, requestKey, value); }), refusal);
  }
  EXPECT_THAT(writes.take(), IsEmpty());
}

// The old driver's logger would tell of a power cycle that never happened.
TEST_F(DroppedObject, AnOldDriversDelayedLoggerLogsNothing) {
  powerOn();
  If const held = wrap(driver());
  If const logger = get(held, "delayLogSm");
  chassis.restartAgent();
  settle();

  call(logger, "setPowerCycleReason", {text("nothing")});
  call(logger, "handleTimeout");
  loop.runFor(patience);
  EXPECT_THAT(logged("HARDWARE_CARD_POWER_CYCLE"), IsEmpty());
  EXPECT_EQ(as<Vek::String8>(get(logger, "reasonString")), "");
}

}  // namespace
}  // namespace Testing
