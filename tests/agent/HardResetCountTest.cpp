// What the watchers of a hard-reset count hear.
#include "agent/HardResetCount.h"
#include "support/PlatformTest.h"

namespace Testing {
namespace {

using Bayward::HardResetCount;
using testing::ElementsAre;
using testing::IsEmpty;

using Heard = std::vector<std::string>;

class CountWatcher : public HardResetCount::Notifiee {
 public:
  CountWatcher(Vek::Ptr<HardResetCount> const& count, Heard& heard) : heard_(heard) {
    // The count is set before the watcher registers, so it listens from the start to the right
    // object.
    NotifieeOf::notifierIs(count);
    isRegisteredNotifieeIs(true);
  }

  bool throws = false;

 private:
  void onSerialNum() override { hear("serial " + notifier()->serialNum().str()); }
  void onCount() override { hear("count " + std::to_string(notifier()->count())); }
  void onZeroReferences() override { hear("end"); }
  // Receives what hear() throws out of a handler. The tests below show the ids: 258 for the serial
  // number, 259 for the count and 5 for the end.
  void onNotificationException(Vek::AttributeId id) override {
    heard_.push_back("threw at " + std::to_string(id));
  }

  void hear(std::string const& what) {
    // Throws before it notes anything, so a throwing watcher leaves just its "threw at" line.
    if (throws) throw std::runtime_error(what);
    heard_.push_back(what);
  }

  Heard& heard_;
};

// The order of the members matters: the watcher is built from the other two, and the list it
// writes to is destroyed last.
struct HardResetCountWatchers : PlatformTest {
  Heard heard;
  Vek::Ptr<HardResetCount> count = Vek::make<HardResetCount>("Fabric1");
  Vek::Ptr<CountWatcher> watcher = Vek::make<CountWatcher>(count, heard);
};

TEST_F(HardResetCountWatchers, HearRealChangesAndOnlySettingRaisesTheVersion) {
  // These are the values that a new count has, so nothing is heard and the version stays 0.
  count->serialNumIs("");
  count->countIs(0);
  EXPECT_EQ(count->countInc(0), 0);
  EXPECT_THAT(heard, IsEmpty());
  EXPECT_EQ(count->version(), 0);

  count->serialNumIs("A");
  count->countIs(4294967295);
  // 4294967295 is the largest 32-bit value, so adding 1 wraps to 0. The version ends at 2, one for
  // each of the two setters and none for the increments.
  EXPECT_EQ(count->countInc(1), 0);
  EXPECT_EQ(count->countInc(2), 2);
  EXPECT_THAT(heard, ElementsAre("serial A", "count 4294967295", "count 0", "count 2"));
  EXPECT_EQ(count->version(), 2);
}

TEST_F(HardResetCountWatchers, GetTheirOwnExceptionsBackUpToTheCountsEnd) {
  auto const second = Vek::make<CountWatcher>(count, heard);
  watcher->throws = true;
  // Strong watchers would keep the count alive, and clearing the pointer below would not end it.
  watcher->isWeakReferenceIs(true);
  second->isWeakReferenceIs(true);

  count->serialNumIs("A");
  count->countInc(1);
  count = nullptr;
  EXPECT_THAT(heard, ElementsAre("threw at 258", "serial A", "threw at 259", "count 1",
                                 "threw at 5", "end"));
  EXPECT_EQ(second->name(), "");
}

TEST_F(HardResetCountWatchers, FollowOneCountAtATimeAndNothingElse) {
  auto const other = Vek::make<HardResetCount>("Fabric2");
  watcher->notifierIs(other);
  EXPECT_EQ(watcher->name(), "Fabric2");
  count->countIs(1);
  other->countIs(2);

  // A plain entity is no hard-reset count, so the watcher ends up following nothing, and the
  // change to 3 goes unheard.
  watcher->notifierIs(Vek::make<Vek::Entity>("Fabric3"));
  EXPECT_EQ(watcher->name(), "");
  other->countIs(3);
  EXPECT_THAT(heard, ElementsAre("count 2"));
}

}  // namespace
}  // namespace Testing
