// Cards that come, go and are replaced, and what is left of a driver that somebody still holds.
#include "support/AgentTest.h"
#include "support/Writes.h"

namespace Testing {
namespace {

using Bayward::ConfigReactor;
using Hardware::Card::PcieCardConfig;
using testing::Contains;
using testing::IsEmpty;

// Most tests here use the reactor of the running agent. Those that need a second one, or one
// without an agent, build it over the same database with reactorOn.
struct CardConfiguration : AgentTest {
  Vek::Ptr<ConfigReactor> reactor() const { return root()->reactor(); }
  Vek::Ptr<Bayward::HardResetCount> resets() const { return reactor()->hardResetCount(firstCard); }

  Vek::Ptr<ConfigReactor> reactorOn(Vek::Ptr<Hardware::Card::Config> const& config,
                                    Vek::Ptr<Hardware::Card::Status> const& status) const {
    // Config and status vary by test, while all other arguments are the chassis's own.
    return ConfigReactor::ConfigReactorIs(config, status, database.powerFuse, database.ejectorFuse,
                                          database.pciDevices, database.entityManager,
                                          database.slots);
  }

  static bool hasPipe(Vek::Name const& card = firstCard) {
    // The path depends on the card's name alone, so a card and its replacement share one pipe.
    // Several tests below rely on that.
    return std::filesystem::is_fifo(Hardware::Card::CardStatus::powerRequestPipePath(card).str());
  }

  // Bound to the base's chassis, which is constructed before this member and outlives it.
  Sim::Database const& database = chassis.database();
};

TEST_F(CardConfiguration, GivesANewCardItsObjectsAtOnceAndOnlyOnce) {
  recordTraces("Card");
  auto& card = insert({.serialNumber = "A"});
  EXPECT_THAT(traces,
              Contains("1 ConfigReactor Creating CardStatus and CardReactor for card Fabric1"));
  auto const first = driver();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->status(), card.status());
  EXPECT_EQ(first->vekFwkActivity()->name(), "cardDriver");
  EXPECT_EQ(resets()->serialNum(), "A");

  // A count of 2 marks the object: one that was built anew would start from 0 and give itself away
  // below.
  resets()->countIs(2);
  reactor()->handleCardConfig(firstCard);
  reactor()->handleCardConfig();
  // Handling the card again, by name and in a pass over all cards, must come back to the same
  // driver and not build a second one.
  EXPECT_EQ(driver(), first);
  EXPECT_EQ(resets()->count(), 2);
  EXPECT_TRUE(runUntil(DriverState::poweredOn));
}

TEST_F(CardConfiguration, KeepsOfARemovedCardOnlyItsResetCountAndThatOnlyForTheSameCard) {
  recordTraces("Card");
  insert({.serialNumber = "A"});
  // A bystander. Removing the first card must leave its pipe and its power as they are.
  insert({}, "Fabric2");
  ASSERT_TRUE(runUntilAllOn());
  resets()->countIs(2);

  chassis.remove(firstCard);
  EXPECT_THAT(traces,
              Contains("1 ConfigReactor Deleting CardStatus and CardReactor for card Fabric1"));
  // Driver, status and pipe go together, before the loop runs again.
  EXPECT_FALSE(driver());
  EXPECT_FALSE(database.cardStatus->cardStatus(firstCard));
  EXPECT_FALSE(hasPipe());
  EXPECT_TRUE(hasPipe("Fabric2"));
  EXPECT_EQ(chassis.card("Fabric2").state(), CardState::poweredOn);

  // The count is found again by serial number: A comes back to its 2, whereas B in the same slot
  // starts from 0.
  insert({.serialNumber = "A"});
  EXPECT_EQ(resets()->count(), 2);
  insert({.serialNumber = "B"});
  EXPECT_EQ(resets()->serialNum(), "B");
  EXPECT_EQ(resets()->count(), 0);
}

TEST_F(CardConfiguration, NeverTakesAnotherCardForTheRunningOneThatItReplaces) {
  powerOn();
  // With the agent running the reactor is told of the exchange. With the agent down nobody sees
  // it, and the next agent finds a status left by the old card beside the config of the new one.
  for (bool const whileAgentIsDown : {false, true}) {
    SCOPED_TRACE(whileAgentIsDown);
    if (whileAgentIsDown) chassis.stopAgent();
    auto& card = insert();
    if (whileAgentIsDown) chassis.restartAgent();

    ASSERT_TRUE(card.status());
    // A driver that had taken over the old card's status would show poweredOn here. The new card
    // has to go through its own power-on, which ends with the ecbOn1 pin at 1.
    EXPECT_EQ(card.state(), CardState::unknown);
    EXPECT_EQ(driver()->config(), card.config());
    EXPECT_TRUE(hasPipe());
    ASSERT_TRUE(runUntil(DriverState::poweredOn));
    EXPECT_EQ(card.pinConfig(Signal::ecbOn1)->value(), 1);
  }
}

TEST_F(CardConfiguration, KeepsTheStatusOfACardThatIsOnlyDescribedAnew) {
  auto& card = powerOn();
  auto const status = card.status();
  Writes writes(card);

  // A second config object under the same name, with the status number and pins of the first. To
  // the reactor it is the same card described again and not a replacement, so the driver has to
  // change its config and keep its status and state.
  auto const description = Vek::make<PcieCardConfig>(firstCard);
  description->statusNumber = card.config()->statusNumber;
  description->powerGoodPin = card.config()->powerGoodPin;
  description->ecbOn1Pin = card.config()->ecbOn1Pin;
  description->readyIs(true);
  database.cardConfig->pcieCardConfig.insert(description);

  EXPECT_EQ(driver()->config(), description);
  EXPECT_EQ(driver()->status(), status);
  EXPECT_EQ(driver()->state(), DriverState::poweredOn);
  // The writes have been watched since before the new description came, so a power cycle or a
  // repeated pin setting would show here.
  EXPECT_THAT(writes.take(), IsEmpty());
  EXPECT_TRUE(hasPipe());
}

TEST_F(CardConfiguration, AFullPassAddsKeepsAndRemoves) {
  auto const staying = insert().config();
  insert({}, "Leaving");
  auto const first = driver();

  // Against the present config this one keeps Fabric1, adds Coming and lacks Leaving, so a single
  // change of config makes the reactor do all three.
  auto const other = Vek::make<Hardware::Card::Config>("other");
  other->pcieCardConfig.insert(staying);
  other->pcieCardConfig.insert(Vek::make<PcieCardConfig>("Coming"));
  reactor()->configIs(other);
  EXPECT_EQ(driver(), first);
  EXPECT_TRUE(driver("Coming"));
  EXPECT_FALSE(driver("Leaving"));
  EXPECT_FALSE(database.cardStatus->cardStatus("Leaving"));

  // Emptying the collection removes the last drivers and their files. The reset counts stay:
  // Fabric1, Leaving and Coming make the 3.
  other->pcieCardConfig.clear();
  EXPECT_TRUE(reactor()->pcieCardDriverMap().empty());
  EXPECT_TRUE(std::filesystem::is_empty(directory()));
  EXPECT_EQ(reactor()->hardResetCountMap().size(), 3);
}

TEST_F(CardConfiguration, IsLeftAloneWhileDetachedAndCaughtUpWithAfterwards) {
  auto& card = powerOn();
  // Detaching hands back the config that was in use, and the same one is attached again below.
  EXPECT_EQ(reactor()->configDel(), database.cardConfig);
  insert({}, "Fabric2");
  // Without a config both calls must do nothing. To take the missing config for an empty one would
  // remove the running card.
  reactor()->handleCardConfig();
  reactor()->handleCardConfig(firstCard);
  EXPECT_EQ(card.state(), CardState::poweredOn);
  EXPECT_FALSE(driver("Fabric2"));

  reactor()->configIs(database.cardConfig);
  EXPECT_TRUE(runUntilAllOn());
}

TEST_F(CardConfiguration, HandlesNoCardWithoutAStatusDirectory) {
  // The agent goes first, since its own reactor has a status directory and would handle the card.
  chassis.stopAgent();
  insert();
  auto const reactor = reactorOn(database.cardConfig, nullptr);
  EXPECT_FALSE(reactor->pcieCardDriver(firstCard));
  EXPECT_FALSE(reactor->hardResetCount(firstCard));
  // The reactor is still held here, so it meets a removal for which it has neither driver nor
  // status to delete.
  chassis.remove(firstCard);
}

TEST_F(CardConfiguration, RemovesTheStatusOfACardThatHasLostItsDriver) {
  insert();
  EXPECT_TRUE(reactor()->pcieCardDriverDel(reactor()->pcieCardDriverMap().begin()));
  // The map held a single driver, so begin() is now its end, and deleting there must answer false.
  EXPECT_FALSE(reactor()->pcieCardDriverDel(reactor()->pcieCardDriverMap().begin()));
  chassis.remove(firstCard);
  EXPECT_FALSE(database.cardStatus->cardStatus(firstCard));
}

TEST_F(CardConfiguration, RefusesASecondDriverForACardButTakesItsActivity) {
  auto& card = insert();
  auto const activity = Vek::activityManager()->activityIs("other", 1);
  // The ejector fuse is the one argument that varies. The activity is a new one in both calls.
  auto const driverWith = [&](Vek::Ptr<Power::SoftwareFuse> const& ejectorFuse) {
    return reactor()->pcieCardDriverIs(activity, card.config(), card.status(), database.powerFuse,
                                       ejectorFuse, database.pciDevices,
                                       Vek::activityManager()->clock(), database.entityManager);
  };
  // The other fuse is passed in the ejector's place, hence the two paths in the message.
  EXPECT_EQ(errorOf<Vek::NameInUseException>([&] { driverWith(database.powerFuse); }),
            "Reinstantiating the pointer interface where constructor parameter attribute "
            "_powerFuseEjector has a different value of 'power/fuse/all' than the current value of "
            "'power/fuse/ejector' not allowed");
  // The activity has been exchanged although the call threw. The second call, with matching
  // arguments, returns the driver that is there, and it must still power the card on under its new
  // activity.
  EXPECT_EQ(driver()->vekFwkActivity(), activity);
  EXPECT_EQ(driverWith(database.ejectorFuse), driver());
  EXPECT_TRUE(runUntil(DriverState::poweredOn));
}

TEST_F(CardConfiguration, ARemovedCardsDriverLeavesTheSlotAloneThoughSomebodyHoldsIt) {
  auto& card = insert();
  ASSERT_TRUE(runUntil(DriverState::waitForPcieAndOrdo));
  // This reference keeps the old driver alive past the removal, in the middle of its power-on.
  // From here on two drivers exist for one slot.
  auto held = driver();
  card.presentIs(false);
  card.presentIs(true);

  ASSERT_TRUE(runUntil(DriverState::poweredOn));
  chassis.requestPowerOff(firstCard);
  loop.runFor(patience);
  // The power-off request is for the new driver. The old one must stay in the state in which it
  // was cut off, however long the loop runs.
  EXPECT_EQ(held->state(), DriverState::waitForPcieAndOrdo);
  // Letting the old driver go must not take the pipe along, because the new driver uses the same
  // path.
  held = nullptr;
  EXPECT_TRUE(hasPipe());
}

TEST_F(CardConfiguration, ARemovedCardsDriverUpgradesNoFpgaThoughSomebodyHoldsIt) {
  auto& card = insert({.fpgas = {{.imageRevision = 2}}});
  // Holding this signal brings the driver to its upgrade state. It is released before the card
  // comes back, so that the new driver can get through to poweredOn.
  card.hold(Signal::upstreamBridgePresent, false);
  ASSERT_TRUE(runUntil(DriverState::runFpgaUpgrade));
  auto const held = driver();
  card.presentIs(false);
  card.releaseAll();
  card.presentIs(true);

  ASSERT_TRUE(runUntil(DriverState::poweredOn));
  EXPECT_TRUE(held->upgradableFpgaSmMap().empty());
  // Both figures cover the whole test, so a tool run or a log entry of the held driver would come
  // on top of them.
  EXPECT_EQ(card.fpga().invocations().size(), 2);
  EXPECT_EQ(logged("HARDWARE_FPGA_UPGRADED").size(), 1);
}

TEST_F(CardConfiguration, ARemovedCardsDriverReconfiguresNoFpgaThoughSomebodyHoldsIt) {
  auto& card = insert({.partialReconfigs = {Hardware::Xilinx::ReconfigState::done}});
  ASSERT_TRUE(runUntil(DriverState::runFpgaReconfig));
  auto const held = driver();
  card.presentIs(false);
  // Time for whatever the held driver may still have scheduled. The card is not put back, and the
  // status must still read underWay.
  loop.runFor(patience);
  EXPECT_EQ(card.config()->partialReconfigStatus("Reconfig0")->reconfigState(),
            Hardware::Xilinx::ReconfigState::underWay);
}

TEST_F(CardConfiguration, TheAgentsEndLeavesCardsAndPipesForTheNextAgent) {
  auto& card = powerOn();
  Writes writes(card);
  auto const held = driver();
  chassis.stopAgent();
  // The driver survives through this reference but has lost its reactor, and so must not act on
  // the request that follows.
  EXPECT_EQ(held->configReactor(), nullptr);

  chassis.requestPowerOff(firstCard);
  loop.runFor(patience);
  EXPECT_THAT(writes.take(), IsEmpty());
  EXPECT_EQ(card.state(), CardState::poweredOn);
  // Unlike a card's removal, the agent's end leaves the pipe in place.
  EXPECT_TRUE(hasPipe());
}

// Its own calls still find neither the power-on slots nor the hard-reset count that its owner kept.
TEST_F(CardConfiguration, ADriverThatOutlivesItsOwnerFallsSilentAndDoesWithoutASlotAndAResetCount) {
  chassis.stopAgent();
  auto& card = insert({.powerCycleStandbyDomainOnFailure = true});
  Writes writes(card);
  // The reactor is a temporary that is gone at the end of this statement. Just its driver is kept.
  auto const orphan =
      reactorOn(database.cardConfig, database.cardStatus)->pcieCardDriver(firstCard);
  EXPECT_EQ(orphan->configReactor(), nullptr);
  EXPECT_FALSE(orphan->vekInService());

  auto const state = orphan->state();
  loop.runFor(patience);
  EXPECT_EQ(orphan->state(), state);
  EXPECT_THAT(writes.take(), IsEmpty());

  orphan->powerFailedRetryCountIs(2);
  // The states are set by hand, since the driver no longer moves by itself. Entering them must
  // work without the owner's slots and reset count.
  orphan->doSetState(DriverState::powerFailed);
  EXPECT_EQ(orphan->state(), DriverState::powerFailed);
  orphan->doSetState(DriverState::waitToPowerOn);
  EXPECT_EQ(orphan->state(), DriverState::waitToPowerOn);
}

TEST_F(CardConfiguration, AResetterAndALoggerThatOutliveTheirDriverDoNothing) {
  auto& card = powerOn();
  auto const resetter = driver()->supePciePortResetter();
  auto const logger = driver()->delayLogSm();
  // Removes the driver while the two helpers are held, so their pointers back to it must read
  // null.
  card.presentIs(false);
  EXPECT_EQ(resetter->pcieCardDriver(), nullptr);
  EXPECT_EQ(logger->pcieCardDriver(), nullptr);

  // Each call would normally lead to the driver. Here none may crash, reset a bridge or log a
  // power cycle.
  resetter->resetStuckDownstreamSupePort();
  logger->setPowerCycleReason("too late");
  logger->handleTimeout();
  EXPECT_EQ(card.pcieSwitch()->supervisorBridge->resetBridge(), 0);
  EXPECT_THAT(logged("HARDWARE_CARD_POWER_CYCLE"), IsEmpty());
}

}  // namespace
}  // namespace Testing
