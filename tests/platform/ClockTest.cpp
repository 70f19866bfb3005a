#include "platform/vek/Reactor.h"
#include "support/PlatformTest.h"

namespace {

using testing::ElementsAre;

class Sleeper : public Vek::ReactorOwner {
 public:
  explicit Sleeper(Vek::Ptr<Vek::ActivityConfig> activity = nullptr) : activity_(activity) {
    clock.attach(*this, Vek::activityManager()->clock());
  }
  Vek::Ptr<Vek::ActivityConfig> vekFwkActivity() const { return activity_; }
  void wake() { wakes.push_back(Vek::now()); }

  Vek::ReactorSlot<Vek::ClockReactor<&Sleeper::wake>> clock;
  std::vector<Vek::Seconds> wakes;

 private:
  void forEachReactor(ReactorVisitor const& visit) const override {
    Vek::forEachReactorOf(visit, clock);
  }
  Vek::Ptr<Vek::ActivityConfig> activity_;
};

using Clock = Testing::PlatformTest;

TEST_F(Clock, OnlyTheLatestDeadlineFiresAndOnlyOnce) {
  auto const start = Vek::now();
  auto const sleeper = Vek::makeActive<Sleeper>(Vek::activityManager()->activityIs("test", 1));
  sleeper->clock->timeMinIs(start - 1);
  sleeper->clock->timeMinIs(start + 5);
  loop.runFor(100);
  EXPECT_THAT(sleeper->wakes, ElementsAre(start + 5));
}

}  // namespace
