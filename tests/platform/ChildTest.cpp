// Real child processes: how they start, how their end is reported, and that none is left behind.
#include <fcntl.h>
#include <sys/wait.h>

#include <csignal>
#include <fstream>

#include "platform/Follower.h"
#include "platform/vek/ChildSiginfo.h"

namespace Testing {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using Arguments = std::vector<char const*>;
using Status = Vek::Ptr<Vek::ChildSiginfo const>;
using enum Vek::ChildSiginfo::SignalCode;

class Child : public FollowerTest {
 protected:
  // Runs after each test. A waitpid() result of -1 means that there is no child at all, whereas 0
  // would mean one still running and a process id one that had not been reaped.
  ~Child() override {
    EXPECT_EQ(loop.runningChildren(), 0u);
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1) << "a child was left behind";
    EXPECT_EQ(openDescriptors(), descriptorsAtStart_);
  }

  // Takes the arguments by value in order to add the null pointer that ends an argv.
  static Status start(Arguments argv, int input = Vek::inherited, int output = Vek::inherited) {
    argv.push_back(nullptr);
    return Vek::run(argv.data(), input, output, Vek::inherited, Vek::inherited);
  }
  void awaitAll() {
    ASSERT_TRUE(loop.runFor(30, [&] { return loop.runningChildren() == 0; }));
  }

  std::string outputOf(Arguments const& argv) {
    auto const path = directory() / "output";
    // The temporary lives until the end of the statement, so our copy of the descriptor is open
    // while the child starts and closed right after.
    start(argv, Vek::inherited, Vek::UniqueFd(creat(path.c_str(), S_IRUSR | S_IWUSR)).get());
    awaitAll();
    return (std::ostringstream{} << std::ifstream(path).rdbuf()).str();
  }

  // A child that runs until `gate` is closed.
  static Status startHeldBy(Vek::UniqueFd& gate) {
    // cat reads the pipe until its end, which comes when the last writing end is closed. The gate
    // must therefore be the only one: had the child inherited a copy, it would wait for itself.
    int ends[2];
    if (pipe(ends) != 0) Vek::throwSystemError("pipe");
    gate = Vek::UniqueFd(ends[1]);
    return start({"cat"}, Vek::UniqueFd(ends[0]).get());
  }

  Vek::Ptr<Vek::Observer> observe(Status const& child, std::string const& name) {
    return Vek::make<Vek::Observer>(child, [this, name](auto) { calls.push_back(name); });
  }

 private:
  // Counted before the test body runs, to be compared in the destructor.
  std::size_t descriptorsAtStart_ = openDescriptors();
};

TEST_F(Child, EveryEndButACleanExitHasAFailingStatus) {
  // A shell would run this, though the kernel will not.
  auto const script = directory() / "script";
  // The stream is a temporary, so the file is closed again before it is run; Linux refuses to
  // execute a file that is open for writing.
  std::ofstream(script) << "exit 0\n";
  permissions(script, std::filesystem::perms::owner_all);

  struct Case {
    Arguments argv;
    Vek::ChildSiginfo::SignalCode code;
    int status;
    int signal = 0;
  };
  for (bool const simulated : {true, false}) {
    loop.simulatedTimeIs(simulated);
    for (auto const& expected : std::vector<Case>{
             {{"true"}, exited, 0},
             {{"sh", "-c", "exit 3"}, exited, 3},
             {{"sh", "-c", "kill -KILL $$"}, killed, 128 + SIGKILL, SIGKILL},
             {{"/no/such/program"}, failedToRun, 127},
             {{script.c_str()}, failedToRun, 127},
             {{}, failedToRun, 127},
         }) {
      SCOPED_TRACE(testing::PrintToString(expected.argv));
      auto const child = start(expected.argv);
      // A program that can't be run is known as soon as start() returns. The others still count as
      // running, even if they have ended, until the loop has heard of it.
      EXPECT_EQ(child->signalCode(), expected.code == failedToRun ? failedToRun : running);
      awaitAll();
      EXPECT_EQ(child->signalCode(), expected.code);
      EXPECT_EQ(child->exitStatus(), expected.status);
      EXPECT_EQ(child->exitSignal(), expected.signal);
    }
  }
}

TEST_F(Child, ArgumentsArriveAsTheyStand) {
  // printf repeats its format for each argument, so the brackets show where one ends. A shell in
  // between would have expanded $HOME and split at the semicolon.
  EXPECT_EQ(outputOf({"printf", "[%s]", "a b", "$HOME;*", ""}), "[a b][$HOME;*][]");
}

TEST_F(Child, NoDescriptorOfOursReachesIt) {
  // Opened without O_CLOEXEC, so by default it would pass to any program that is executed.
  Vek::UniqueFd const inheritable(open("/dev/null", O_RDONLY));
  // The fourth is the one through which ls reads the directory.
  EXPECT_EQ(outputOf({"ls", "/proc/self/fd"}), "0\n1\n2\n3\n");
}

TEST_F(Child, OurOwnSignalHandlingNeitherReachesItNorHidesItsEnd) {
  sigset_t terminate, oldMask;
  sigemptyset(&terminate);
  sigaddset(&terminate, SIGTERM);
  // A blocked signal stays blocked and an ignored one stays ignored across exec, so the children
  // die of theirs only if both are reset for them.
  sigprocmask(SIG_BLOCK, &terminate, &oldMask);
  auto const oldHandler = std::signal(SIGPIPE, SIG_IGN);
  // With SIGCHLD ignored, the kernel would discard the status of a child that ends.
  std::signal(SIGCHLD, SIG_IGN);

  auto const blocked = start({"sh", "-c", "kill -TERM $$"});
  auto const ignored = start({"sh", "-c", "kill -PIPE $$"});
  awaitAll();
  EXPECT_EQ(blocked->exitSignal(), SIGTERM);
  EXPECT_EQ(ignored->exitSignal(), SIGPIPE);

  std::signal(SIGPIPE, oldHandler);
  sigprocmask(SIG_SETMASK, &oldMask, nullptr);
}

TEST_F(Child, ThoseThatNobodyWatchesAreReapedEvenAcrossAChangeOfClock) {
  // The returned status objects are dropped at once, and the clock is switched while children may
  // still be running.
  for (int i = 0; i < 5; ++i) start({"true"});
  loop.simulatedTimeIs(false);
  start({"true"});
  awaitAll();
}

TEST_F(Child, SimulatedTimeWaitsForThemAndHearsOfTheOldestFirst) {
  auto const a = deferred("a");
  a->clock->timeMinIs(Vek::now() + 1);
  Vek::UniqueFd gate;
  auto const older = observe(startHeldBy(gate), "older");
  auto const younger = observe(start({"true"}), "younger");
  siginfo_t end{};
  // Blocks until the younger child has ended, and WNOWAIT leaves it to be reaped by the loop.
  // Opening the gate after that makes the older one surely end last, yet it is heard first.
  ASSERT_EQ(waitid(P_ALL, 0, &end, WEXITED | WNOWAIT), 0);
  gate = Vek::UniqueFd();
  EXPECT_THAT(heardWithin(10), ElementsAre("older", "younger", "a time"));
}

TEST_F(Child, SteppingByHandPassesOneThatHangs) {
  auto const a = deferred("a");
  a->clock->timeMinIs(Vek::now() + 1);
  Vek::UniqueFd gate;
  auto const watcher = observe(startHeldBy(gate), "ended");
  // The held child can't end here, so a step that waited for it would hang. The deadline at 1
  // shows that time went on.
  loop.step(10);
  EXPECT_THAT(heard(), ElementsAre("a time"));
  gate = Vek::UniqueFd();
  EXPECT_THAT(heardWithin(1), ElementsAre("ended"));
}

TEST_F(Child, OnRealTimeOneThatHangsNeitherWakesTheLoopNorHoldsUpAnother) {
  loop.simulatedTimeIs(false);
  Vek::UniqueFd gate;
  auto const hanging = observe(startHeldBy(gate), "hanging");
  // A loop that polled for the child would turn many times in this span.
  EXPECT_LE(turnsWithin(0.03), 2);
  EXPECT_THAT(heard(), IsEmpty());

  auto const quick = observe(start({"true"}), "quick");
  loop.runFor(30, [&] { return !calls.empty(); });
  gate = Vek::UniqueFd();
  awaitAll();
  EXPECT_THAT(heard(), ElementsAre("quick", "hanging"));
}

TEST_F(Child, TheHookMayDropItAndStartTheNext) {
  Vek::Ptr<Vek::Observer> watcher;
  // Assigning to the watcher releases the observer whose hook is running, and does so after a new
  // child has been started from inside the hook.
  watcher = Vek::make<Vek::Observer>(start({"true"}),
                                     [&](auto) { watcher = observe(start({"true"}), "next"); });
  EXPECT_THAT(heardWithin(1), ElementsAre("next"));
}

}  // namespace
}  // namespace Testing
