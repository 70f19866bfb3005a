// The ejector handle, from the pin through the ejector fuse to the card's power.
#include "support/AgentTest.h"

namespace Testing {
namespace {

using enum Bayward::PcieCardDriver::DriverState;
using testing::ElementsAre;
using testing::IsEmpty;

// Logged when the first reading that a driver gets shows an open handle. The card keeps its power;
// a handle that was known to be closed gets the next text instead.
constexpr char const* openAfterInsertion =
    "Fabric1's ejector handle was open after insertion. This will prevent a clean shutdown of the "
    "card if it is removed, and packets may be dropped.";
constexpr char const* nowOpen =
    "Card Fabric1's ejector handle is now open and the card is being shut down.";
constexpr char const* nowClosed = "Card Fabric1's ejector handle is now closed";

class Ejector : public AgentTest {
 protected:
  std::string request() const {
    // The reason in the fuse is empty when there is no request.
    return chassis.database().ejectorFuse->powerOffRequested(firstCard).str();
  }

  // The important traces that a new reading of the pin causes.
  std::vector<std::string> tracesOfReading(std::uint32_t level) {
    recordTraces("Card");
    // A test may call this several times, so the traces of the reading before are dropped first.
    traces.clear();
    // The level is a plain number rather than a bool, which lets the tests give readings other
    // than 0 and 1.
    chassis.card(firstCard).hold(Signal::ejectorClosed, level);
    settle();
    std::erase_if(traces, [](auto const& trace) { return !trace.starts_with("1 "); });
    return traces;
  }
};

// Opening the handle puts a request in the ejector fuse, and from there the card goes down as for
// any power-off request: logged at once, off five seconds later. Closing it withdraws the request
// and the card takes its usual time to come up.
TEST_F(Ejector, ShutsTheCardDownWhenItOpensAndBringsItBackWhenItCloses) {
  auto& card = powerOn();
  EXPECT_EQ(logs.size(), 1) << "a handle that is closed from the start is no news";

  card.hold(Signal::ejectorClosed, false);
  ASSERT_TRUE(logsAfter(0, nowOpen));
  EXPECT_EQ(request(), "ejector open");
  ASSERT_TRUE(logsAfter(0, withLabel("Card Fabric1 has been powered off.")));
  EXPECT_THAT(timeUntil(poweredOffReadyToBeTurnedOn), about(5));
  EXPECT_TRUE(logsNothing());
  EXPECT_FALSE(mainPowerOn(card));

  card.release(Signal::ejectorClosed);
  ASSERT_TRUE(logsAfter(0, nowClosed));
  EXPECT_EQ(request(), "");
  EXPECT_THAT(timeUntil(poweredOn), about(powerOnTime));
}

TEST_F(Ejector, ThatIsOpenAfterInsertionIsOnlyLogged) {
  recordTraces("Card");
  auto& card = insert();
  // The loop has not run since the insertion, so the driver's first reading finds the handle open.
  card.hold(Signal::ejectorClosed, false);
  ASSERT_TRUE(logsAfter(0, openAfterInsertion));
  EXPECT_THAT(traces, testing::Contains("1 Fabric1 handleEjectorClosed Please close handle"));
  EXPECT_THAT(timeUntil(poweredOn), about(powerOnTime));

  card.release(Signal::ejectorClosed);
  ASSERT_TRUE(logsAfter(0, nowClosed));
  // The handle has been read as closed in between, so the same opening now counts as a wish to
  // shut down.
  card.hold(Signal::ejectorClosed, false);
  EXPECT_TRUE(logsAfter(0, nowOpen));
}

TEST_F(Ejector, KeepsItsLastStateThroughReadingsThatMeanNothing) {
  powerOn();
  // A reading of 2 is reported as unknown and changes neither the request nor the remembered
  // state.
  EXPECT_THAT(tracesOfReading(2), ElementsAre("1 Fabric1 handleEjectorClosed 2",
                                              "1 Fabric1 ejector handle state unknown"));
  // The 1 after a 2 withdraws the request once more, but the handle was last known to be closed,
  // so there is no new log.
  EXPECT_THAT(tracesOfReading(1),
              ElementsAre("1 Fabric1 handleEjectorClosed 1",
                          "1 Fabric1 ejector handle closed. Removing ejector power off request"));
  // This reading is traced as a number and nothing else comes of it, not even the report of an
  // unknown state.
  EXPECT_THAT(tracesOfReading(0xffffffff), ElementsAre("1 Fabric1 handleEjectorClosed 4294967295"));
  EXPECT_EQ(logs.size(), 1);

  auto const isOpen = "1 Fabric1 handleEjectorClosed Ejector handle is open";
  EXPECT_THAT(tracesOfReading(0), ElementsAre("1 Fabric1 handleEjectorClosed 0", isOpen,
                                              "1 Fabric1 handleEjectorClosed Powering off fabric"));
  logs.clear();
  // The 2 must not make the driver forget that the handle is open. The 0 that follows therefore
  // neither logs nor powers off a second time.
  tracesOfReading(2);
  EXPECT_THAT(tracesOfReading(0), ElementsAre("1 Fabric1 handleEjectorClosed 0", isOpen));
  EXPECT_THAT(logs, IsEmpty());
  EXPECT_EQ(request(), "ejector open");
}

TEST_F(Ejector, OfTheNextCardWithdrawsTheRequestThatAPulledCardLeftBehind) {
  // The card is pulled with its handle open, so no closing ever withdraws the request, and it
  // stays in the fuse under the slot's name.
  powerOn().hold(Signal::ejectorClosed, false);
  ASSERT_TRUE(runUntil(poweredOffReadyToBeTurnedOn));
  chassis.remove(firstCard);
  settle();
  ASSERT_EQ(request(), "ejector open");

  // The new card's handle is closed. It could not power on if its driver left the old request
  // standing.
  insert();
  EXPECT_TRUE(logsAfter(powerOnTime, withLabel("Card Fabric1 has been powered on.")));
}

TEST_F(Ejector, IsNotReadUntilItChangesSoARestartedAgentTakesItsOpeningForAnInsertion) {
  auto& card = powerOn();
  // The pin does not change during the restart, so the new agent has no reading of it. The opening
  // below is its first, and gets the log for an insertion instead of a shutdown.
  chassis.restartAgent();
  ASSERT_TRUE(runUntil(poweredOn));
  settle();

  card.hold(Signal::ejectorClosed, false);
  ASSERT_TRUE(logsAfter(0, openAfterInsertion));
  EXPECT_TRUE(logsNothing());
  EXPECT_EQ(card.state(), CardState::poweredOn);
}

TEST_F(Ejector, IsOnlyThePinThatCarriesItsSignal) {
  using Hardware::Gpio::PinStatus;
  powerOn();
  // The pin's second argument decides. A pin named EjectorClosed with another signal is ignored,
  // while one named Spare that carries the signal is read, and without a level set it counts as
  // open.
  driver()->ejectorClosedPinStatusIs(Vek::make<PinStatus>("EjectorClosed", "Spare"));
  EXPECT_EQ(request(), "");
  driver()->ejectorClosedPinStatusIs(Vek::make<PinStatus>("Spare", "EjectorClosed"));
  EXPECT_EQ(request(), "ejector open");

  driver()->ejectorClosedPinStatusDel();
  // Without a pin there is nothing to read, and the request stays as it was.
  driver()->handleEjectorClosed();
  EXPECT_EQ(request(), "ejector open");
}

}  // namespace
}  // namespace Testing
