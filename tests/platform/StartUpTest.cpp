// What an agent goes through before it may touch the hardware: its mounts and its stage.
#include "platform/agentbase/CAgent.h"
#include "platform/hardware/Supervisor.h"
#include "platform/vek/Dir.h"
#include "support/PlatformTest.h"

namespace Testing {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

class Agent : public AgentBase::CAgent {
 public:
  explicit Agent(std::vector<Statra::Mount> mounts) : CAgent("agent"), mounts_(std::move(mounts)) {}

  void doInit() override {
    group_ = entityManager()->getMountGroup(this);
    // A copy, so that the prefix of the cell is not written into the agent's own list.
    for (auto mount : mounts_) {
      mount.path = cellPath() + mount.path;
      group_->doMount(mount);
    }
    // The last step, as closing lets the group complete: doMountsComplete() can then drop the
    // group, and nothing after this may use it.
    group_->doClose(false, "", 0.0);
  }
  void doMountsComplete(Statra::MountStatus status,
                        Vek::Ptr<Statra::EntityManager> const& manager) override {
    group_ = nullptr;
    EXPECT_EQ(manager, entityManager());
    // A list and not a single value, so that a second completion would show.
    completions.push_back(status);
  }

  std::vector<Statra::MountStatus> completions;

 private:
  std::vector<Statra::Mount> mounts_;
  Vek::Ptr<Statra::MountGroup> group_;
};

class StageSm : public Redundancy::StageSmMgr::SsoStageSm {
 public:
  StageSm(Vek::Ptr<Redundancy::RedundancyStatus> const& status, int& creations)
      : SsoStageSm(status, nullptr, "Ours"), creations_(creations) {
    // Called from this constructor and not left to the base: only from here on does a virtual call
    // reach the createSm() below. It needs the counter, which is set by then. If the stage is
    // already open, the count goes up before the constructor returns.
    handleInitialized();
  }
  void createSm() override { ++creations_; }

 private:
  int& creations_;
};

class StartUp : public PlatformTest {
 protected:
  Vek::Ptr<Redundancy::RedundancyStatus> redundancy =
      Vek::make<Redundancy::RedundancyStatus>("redundancy");
  int creations = 0;
};

TEST_F(StartUp, AMountGroupCompletesOnClosingAndSucceedsOnlyIfEveryPathAndTypeIsRight) {
  Statra::Mount const good{"/dir", "Vek::Dir", "r"};
  struct Case {
    Statra::Mount first;
    Statra::MountStatus status;
  };
  // Makes the agent's prefix match the "cell/2/dir" that each manager is given below.
  Cell::cellIdIs(2);
  for (auto const& [first, status] : std::vector<Case>{
           {good, Statra::mountSuccess_},
           {{"/absent", "Vek::Dir", "r"}, Statra::mountNoSuchPath_},
           {{"/dir", "Stage::AgentConfig", "w"}, Statra::mountWrongType_},
       }) {
    auto const manager = Vek::make<Statra::EntityManager>("manager");
    manager->entityIs("cell/2/dir", Vek::make<Vek::Dir>("dir"));
    // The varied mount comes first and a good one follows, so a later success must not cover up an
    // earlier failure.
    auto const agent = Vek::make<Agent>(std::vector{first, good});
    agent->start(manager, redundancy);

    EXPECT_THAT(agent->completions, ElementsAre(status));
    if (status == Statra::mountSuccess_) {
      EXPECT_EQ(manager->mountFailure(), "");
      EXPECT_NE(manager->getEntity<Vek::Dir>("cell/2/dir"), nullptr);
      // The entity is there but is no agent, so asking for it by the wrong type gives null.
      EXPECT_EQ(manager->getEntity<Agent>("cell/2/dir"), nullptr);
    } else {
      // The case has the path without the cell's prefix, so it is looked for as a part of the
      // message.
      EXPECT_THAT(manager->mountFailure().str(), HasSubstr(first.path.str()));
    }
  }
}

TEST_F(StartUp, TheStageRunsOnceAndOnlyWhenItIsItselfReleased) {
  auto const stage = Vek::makeActive<StageSm>(redundancy, creations);
  // Another stage's release must not start ours, not even after the loop has run for a while.
  redundancy->releaseStage("Earlier");
  loop.runFor(100);
  EXPECT_EQ(creations, 0);

  // The count is right without a turn of the loop, and a later release does not raise it again.
  redundancy->releaseStage("Ours");
  EXPECT_EQ(creations, 1);
  redundancy->releaseStage("Later");
  EXPECT_EQ(creations, 1);
}

TEST_F(StartUp, AStageThatIsOpenAlreadyRunsAtOnce) {
  redundancy->releaseStage("Ours");
  // The result is dropped at once, since the count has already gone up while the object was being
  // made.
  Vek::makeActive<StageSm>(redundancy, creations);
  EXPECT_EQ(creations, 1);
}

}  // namespace
}  // namespace Testing
