// The change notices that a generic interface gives its client.
#include "introspection/Client.h"

namespace Testing {
namespace {

using Bayward::HardResetCount;
using testing::ElementsAre, testing::HasSubstr, testing::IsEmpty;

constexpr auto serialNum = HardResetCount::serialNumId;
constexpr auto count = HardResetCount::countId;

class GenericNotice : public IntrospectionTest {
 protected:
  // The listener writes to this fixture, and notices come only while the returned interface lives,
  // so the caller must keep it.
  If follow(Vek::Ptr<Vek::Entity> const& entity) {
    auto genericIf = wrap(entity);
    genericIf->listenerIs([this](Vek::AttributeId id) { notices.push_back(id); });
    return genericIf;
  }
  std::vector<Vek::AttributeId> heard() { return std::exchange(notices, {}); }

  // Declared before the follower, so that it is built first and destroyed later: the follower's
  // listener appends to it.
  std::vector<Vek::AttributeId> notices;
  Vek::Ptr<Vek::ActivityConfig> const activity = Vek::activityManager()->activityIs("client", 1);
  Vek::Ptr<HardResetCount> const counter = Vek::make<HardResetCount>("Fabric1");
  If follower = follow(counter);
};

TEST_F(GenericNotice, ComesOnceForEachChangeForAsLongAsTheInterfaceLives) {
  counter->countInc(1);
  set(follower, "serialNum", text("A1"));
  set(follower, "serialNum", text("A1"));
  EXPECT_THAT(heard(), ElementsAre(count, serialNum));

  // This listener drops the fixture's hold on its own interface in mid-call. The notice under way
  // still completes, and the second increment goes unheard.
  follower->listenerIs([this](Vek::AttributeId id) {
    follower = nullptr;
    notices.push_back(id);
  });
  counter->countInc(1);
  counter->countInc(1);
  EXPECT_THAT(heard(), ElementsAre(count));
}

TEST_F(GenericNotice, WaitsForTheActivityWhereSeveralChangesReplayEveryHook) {
  follower->vekFwkActivityIs(activity);
  counter->countInc(1);
  counter->countInc(1);
  EXPECT_THAT(heard(), IsEmpty());
  settle();
  EXPECT_THAT(heard(), ElementsAre(count));

  // The count changes first, yet serialNum is heard first: two different changes replay the hooks
  // in their own order, while the two increments above merged into a single notice.
  counter->countInc(1);
  counter->serialNumIs("A1");
  settle();
  EXPECT_THAT(heard(), ElementsAre(serialNum, count));
  EXPECT_EQ(follower->pendingAttribute(), Vek::noAttribute);
}

TEST_F(GenericNotice, OfARootReportsTheAgentBasesAttributesAndNotItsOwn) {
  using Base = AgentBase::CAgent;
  auto const spare = Bayward::rootFactory("Spare");
  auto const agent = follow(spare);
  spare->start(chassis.database().entityManager, nullptr);
  EXPECT_THAT(heard(), ElementsAre(Base::entityManagerId, Base::cellIdId, Base::cellPathId));

  agent->vekFwkActivityIs(activity);
  // The root's own attribute passes without a notice; below, allAttributes replays just the hooks
  // of the base.
  agent->vekOnAttribute(agent->attributeId("reactor"));
  settle();
  EXPECT_THAT(heard(), IsEmpty());

  agent->vekOnAttribute(Vek::allAttributes);
  settle();
  EXPECT_THAT(heard(), testing::ElementsAreArray(Base::hookedAttributes));
}

TEST_F(GenericNotice, FollowsTheInterfaceToAnotherObjectAndStopsWhenItIsSwitchedOff) {
  auto const other = Vek::make<HardResetCount>("Fabric2");
  follower->notifierIs(other);
  counter->serialNumIs("A1");
  set(follower, "count", wrap(std::uint32_t{2}));
  EXPECT_EQ(other->count(), 2u);
  EXPECT_THAT(heard(), ElementsAre(count));

  follower->hasNotificationActiveIs(false);
  // Falls into the time when notices are off and is not made up for later. The last increment goes
  // unheard after vekDoZombieReactors, so the serial number is the only change heard.
  other->countInc(1);
  follower->hasNotificationActiveIs(true);
  other->serialNumIs("B2");
  follower->vekDoZombieReactors(true);
  other->countInc(1);
  EXPECT_THAT(heard(), ElementsAre(serialNum));
}

TEST_F(GenericNotice, ThatFailsIsReportedAndTheOtherWatchersStillHearTheirs) {
  follower->listenerIs([](Vek::AttributeId) { Vek::throwRangeException("client"); });
  auto const second = follow(counter);
  counter->countIs(1);
  EXPECT_THAT(heard(), ElementsAre(count));
  EXPECT_THAT(std::exchange(errors, {}), ElementsAre(HasSubstr("259")));

  follower->vekFwkActivityIs(activity);
  follower->vekOnAttribute(Vek::allAttributes);
  settle();
  // One error for each hook: the failure on serialNum (258) does not keep the replay from going on
  // to count (259).
  EXPECT_THAT(std::exchange(errors, {}), ElementsAre(HasSubstr("258"), HasSubstr("259")));
}

}  // namespace
}  // namespace Testing
