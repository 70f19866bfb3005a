// The built host, run as its users run it.
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>

#include "host/RunningTools.h"
#include "support/PlatformTest.h"
#include "system/HostProcess.h"

namespace Testing {
namespace {

namespace fs = std::filesystem;
using testing::ContainsRegex;
using testing::Each;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::MatchesRegex;
using testing::Not;
using Words = std::vector<std::string>;
using ::Host::toolGrace;
using ::Host::toolTermination;

// By default the text to look for is empty, which is found in every line. A newline at the end of
// the text adds no empty line.
Words linesOf(std::string const& text, std::string const& containing = "") {
  Words lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) {
    if (line.find(containing) != std::string::npos) lines.push_back(line);
  }
  return lines;
}

// Gives the host a directory for temporary files inside the test's own, and checks after the test
// that nothing stayed there. Tests build a command line with command() or underLimit() and hand it
// to a HostProcess, which is reaped before the fixture goes.
class Host : public PlatformTest {
 protected:
  Host() {
    fs::create_directory(temporaries);
    // The host inherits this, and so makes its default run directory where the destructor looks.
    setEnvironment("TMPDIR", temporaries);
  }
  // Runs before the destructor of Sandbox, which removes the whole directory.
  ~Host() override { EXPECT_TRUE(fs::is_empty(temporaries)) << "the host left its directory"; }

  Words command(Words arguments) const {
    arguments.insert(arguments.begin(), program);
    return arguments;
  }

  Words underLimit(std::string const& limit, Words const& arguments) const {
    auto words = command(arguments);
    // The shell takes the word after its script as $0 and the rest as "$@", so the host gets its
    // arguments unchanged, spaces included. exec keeps the process id, so signals from the test
    // reach the host and not a shell. If ulimit fails, the host does not run.
    words.insert(words.begin(), {"sh", "-c", "ulimit " + limit + R"( && exec "$0" "$@")"});
    return words;
  }

  // A refusal is an exit status of 2, exactly one line of errors, and no mention of a card in the
  // output.
  static void expectRefusal(Words const& words, std::string const& complaint) {
    SCOPED_TRACE(testing::PrintToString(words));
    HostProcess host(words);
    EXPECT_EQ(host.awaitEnd(), 2);
    EXPECT_THAT(linesOf(host.errors), ElementsAre(HasSubstr(complaint)));
    EXPECT_THAT(host.output, Not(HasSubstr("Fabric1")));
  }

  // From now on `program` is a copy. Returns where it is installed.
  fs::path install() {
    // The space in the name tests that the host copes with one in its own path.
    auto const home = directory() / "an installation";
    fs::create_directory(home);
    // Without the recursive option this copies the files that lie directly in the directory, and
    // makes the target itself.
    fs::copy(built / "lib", home / "lib");
    fs::create_directory(home / "bin");
    for (char const* name : {"bayward-host", "bayward-fpga-tool"}) {
      fs::copy(built / "bin" / name, home / "bin");
    }
    program = home / "bin/bayward-host";
    return home;
  }

  // Two levels above the directory entry of the running test: /b/bin/test gives /b. `program` is
  // initialised from this member, so it has to stay below it.
  fs::path const built = fs::read_symlink("/proc/self/exe").parent_path().parent_path();
  fs::path const temporaries = directory() / "tmp";
  fs::path program = built / "bin/bayward-host";
};

TEST_F(Host, PowersTheDefaultChassisOnAndCyclesTheUpgradedCardOnce) {
  HostProcess host(command({"--simulated-time"}));
  EXPECT_EQ(host.awaitEnd(), 0);
  EXPECT_EQ(host.errors, "");
  EXPECT_THAT(host.output, testing::StartsWith("Run directory: " + temporaries.string()));

  auto const on = [](std::string const& time, std::string const& card) {
    // The time is given to a tenth and two more digits follow, so "3.1" accepts 3.100 to 3.199.
    return MatchesRegex(time + "[0-9]{2} HARDWARE_CARD_POWERED_ON 6 .*" + card + ".*");
  };
  EXPECT_THAT(linesOf(host.output, "POWERED_ON"),
              ElementsAre(on("3.1", "Fabric1"), on("4.1", "Fabric2"), on("5.1", "Fabric3"),
                          on("9.2", "Fabric4")));
  Words states;
  for (auto const& line : linesOf(host.output, " Fabric4 is ")) {
    // Log messages can name the card in the same way, so they are passed over. From a line that
    // ends in "Fabric4 is poweringOn" the last word is kept.
    if (line.find("HARDWARE") == std::string::npos)
      states.push_back(line.substr(line.rfind(' ') + 1));
  }
  // The second poweredOff is the one power cycle, which comes after the upgrade. A second cycle
  // would add states and fail the match.
  EXPECT_THAT(states, ElementsAre("poweredOff", "poweringOn", "upgradingFpga", "poweringOn",
                                  "poweredOff", "poweringOn", "poweredOn"));
  // The anchor at the end makes this the last line of the output.
  EXPECT_THAT(host.output, ContainsRegex("\nFabric4 +poweredOn .* revision 44\n$"));
}

TEST_F(Host, RunsOnRealTimeUnlessToldOtherwise) {
  auto const start = std::chrono::steady_clock::now();
  HostProcess host(command({"--cards", "1"}));
  EXPECT_EQ(host.awaitEnd(), 0);
  // A single card takes 3.1 s to come on. There is no upper bound, since a busy machine may add to
  // it.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(3100));
}

TEST_F(Host, RunsForTheTimeGivenAndExitsByTheCardsThen) {
  // Fabric2 is on at 4.1 s and Fabric3 at 5.1 s, so 4.5 s falls between them. The exit status is 1
  // because some cards are not on yet; with time to spare, below, it is 0.
  HostProcess early(command({"--simulated-time", "--for", "4.5"}));
  EXPECT_EQ(early.awaitEnd(), 1);
  EXPECT_THAT(early.output, ContainsRegex("\nFabric2 +poweredOn .*\nFabric3 +poweringOn "));

  HostProcess late(command({"--simulated-time", "--for", "1e6"}));
  EXPECT_EQ(late.awaitEnd(), 0);
}

TEST_F(Host, GivesUpOnACardThatNeverComesOn) {
  setEnvironment("FPGA_UPGRADE_TEST");  // Nobody reports the upgrades' results.
  // No --for is given, so the host has to decide by itself that waiting is of no more use.
  HostProcess host(command({"--simulated-time"}));
  EXPECT_EQ(host.awaitEnd(), 1);
  EXPECT_THAT(host.output, ContainsRegex("\nFabric4 +poweringOn "));
}

TEST_F(Host, FindsTheTimeAndTheDescriptorsForManyCards) {
  // With -S just the soft limit becomes 64, and a process may raise that again as far as the hard
  // one. The run can therefore succeed with 200 cards.
  HostProcess host(
      underLimit("-Sn 64", {"--simulated-time", "--cards", "200", "--trace", "Card/1"}));
  EXPECT_EQ(host.awaitEnd(), 0);
  EXPECT_EQ(linesOf(host.output, "POWERED_ON").size(), 200);
  EXPECT_THAT(linesOf(host.errors, "setupRequestPipe"), IsEmpty());

  // Without -S the hard limit is lowered too. The host cannot get the descriptors it needs, and
  // has to say so before it starts.
  expectRefusal(underLimit("-n 64", {"--cards", "200"}), "limit of 64 open files");
}

TEST_F(Host, EndsCleanlyOnASignal) {
  for (int const signal : {SIGINT, SIGTERM}) {
    // In real time a hundred cards are far from on when the first line about Fabric1 appears, so
    // the signal finds cards that are down and the status is 1.
    HostProcess early(command({"--for", "inf", "--cards", "100"}));
    ASSERT_TRUE(early.awaitOutput("Fabric1 is poweredOff"));
    early.signal(signal);
    EXPECT_EQ(early.awaitEnd(), 1);

    HostProcess late(command({"--for", "inf", "--simulated-time"}));
    // Fabric4 is the last of the default cards to come on, so from this line on the status is 0.
    ASSERT_TRUE(late.awaitOutput("Fabric4 is poweredOn"));
    late.signal(signal);
    EXPECT_EQ(late.awaitEnd(), 0);
    EXPECT_THAT(late.output, ContainsRegex("\nFabric4 +poweredOn "));
  }
}

TEST_F(Host, EndsCleanlyWhenNobodyReadsItsOutput) {
  HostProcess host(command({"--for", "inf", "--cards", "100"}));
  // Writing to a pipe without a reader raises SIGPIPE, which by default ends a process, and
  // awaitEnd() would then return -SIGPIPE. The expected 1 shows that the host ends by itself,
  // although --for inf sets no limit.
  host.stopReading();
  EXPECT_EQ(host.awaitEnd(), 1);
}

TEST_F(Host, CyclesACardThroughItsPipeInAPrivateDirectoryThatItKeeps) {
  // Neither `new` nor the directory in it exists yet, the name has a space, and the option below
  // adds a slash at the end.
  auto const run = directory() / "new/run dir";
  HostProcess host(command({"--for", "inf", "--simulated-time", "--run-dir", run / ""}));
  ASSERT_TRUE(host.awaitOutput("Fabric4 is poweredOn"));
  EXPECT_EQ(fs::status(run).permissions(), fs::perms::owner_all);

  // The same message as powerCycleMessage("test") makes: 1, then 5 for four letters and a null.
  // The shell's printf turns the octal escapes into bytes, and $0 is the run directory.
  HostProcess writer({"sh", "-c", R"(printf '\001\005test\000' > "$0"/Fabric1.pipe)", run});
  EXPECT_EQ(writer.awaitEnd(), 0);
  ASSERT_TRUE(host.awaitOutput("Card Fabric1 was power cycled due to test"));
  host.signal(SIGTERM);
  EXPECT_EQ(host.awaitEnd(), 0);

  auto const switchedOff = linesOf(host.output, "Fabric1 is poweredOff");
  // The first is the state at the start, the second the power cycle. Each line begins with its
  // time, which std::stod reads, and the message has to come 30 s after the card went off. The
  // tolerance covers the rounding of two printed times.
  ASSERT_EQ(switchedOff.size(), 2);
  EXPECT_NEAR(std::stod(linesOf(host.output, "due to test")[0]) - std::stod(switchedOff[1]), 30,
              0.002);
  // The directory stays because the test named it, but the pipes in it must be gone.
  EXPECT_TRUE(fs::is_empty(run));
}

TEST_F(Host, TracesTheChosenLevelsToStandardError) {
  HostProcess host(
      command({"--simulated-time", "--trace", "Card/3", "--trace", "UpgradableFpga/0-1"}));
  EXPECT_EQ(host.awaitEnd(), 0);
  // A line of another facility or level fails this. An empty list would pass, so the two checks
  // below show that both facilities were traced.
  EXPECT_THAT(linesOf(host.errors),
              Each(MatchesRegex("[0-9]+\\.[0-9]{3} (Card/3|UpgradableFpga/[01]) .*")));
  EXPECT_THAT(host.errors, HasSubstr("Fabric1 doSetState waitToPowerOn -> ecbOn\n"));
  EXPECT_THAT(host.errors, HasSubstr("Program fpga command is: "));
}

TEST_F(Host, ExplainsItself) {
  HostProcess host(command({"--help"}));
  EXPECT_EQ(host.awaitEnd(), 0);
  EXPECT_THAT(host.output, testing::StartsWith("usage: bayward-host"));
}

// The argument with a newline in it must still give a complaint of one line, which expectRefusal()
// checks by counting them.
TEST_F(Host, RefusesBadOptionsAndUnusableDirectoriesInOneLine) {
  auto const file = directory() / "file";
  std::ofstream{file};
  struct {
    Words arguments;
    char const* complaint;
  } const rows[] = {
      {{"--card", "1"}, "unknown option '--card'"},
      {{"two\nlines"}, "unknown option"},
      {{"--cards"}, "--cards needs a value"},
      {{"--cards", "0"}, "--cards takes"},
      {{"--cards", "-1"}, "--cards takes"},
      {{"--cards", "4x"}, "--cards takes"},
      {{"--cards", "65537"}, "--cards takes"},
      {{"--for", "-1"}, "--for takes"},
      {{"--for", "nan"}, "--for takes"},
      {{"--trace", "Card"}, "--trace takes"},
      {{"--trace", "/3"}, "--trace takes"},
      {{"--trace", "Card/-1"}, "--trace takes"},
      {{"--trace", "Card/5-3"}, "--trace takes"},
      {{"--trace", "Card/0-10"}, "--trace takes"},
      {{"--run-dir", ""}, "--run-dir needs a value"},
      {{"--run-dir", file}, "Not a directory"},
      {{"--run-dir", file / "below"}, "Not a directory"},
  };
  for (auto const& row : rows) expectRefusal(command(row.arguments), row.complaint);
}

TEST_F(Host, RunsWhereverItIsInstalledButNotWithoutAWorkingAgent) {
  auto const library = install() / "lib/libbayward.so";
  fs::remove(library);
  expectRefusal(command({}), "cannot load the agent");

  auto const agentIs = [&](fs::path const& other) {
    // A link cannot be made where a file is, so the old one goes first. Removing what is not
    // there, as on the first call, is no error.
    fs::remove(library);
    fs::create_symlink(other, library);
  };
  // A relative target is looked up from the link's own directory, so this is the copy in the
  // installation.
  agentIs("libbayward-platform.so");
  expectRefusal(command({}), "rootFactory");
  agentIs("libunmountable-agent.so");
  expectRefusal(command({}), "cannot mount no/such/path");

  agentIs(built / "lib/libbayward.so");
  // The same installation works once its library is back, so the refusals above came from the
  // library alone.
  EXPECT_EQ(HostProcess(command({"--simulated-time"})).awaitEnd(), 0);
}

// The host with a programming tool of the test's in place of its own. The host's orphans come to
// this process, so a tool that it leaves running, or does not reap, is seen here.
class HostWithTool : public Host {
 protected:
  HostWithTool() { prctl(PR_SET_CHILD_SUBREAPER, 1); }
  // The setting belongs to the process and would outlast the fixture.
  ~HostWithTool() override { prctl(PR_SET_CHILD_SUBREAPER, 0); }

  // The shell script `body` runs as the tool, after it has recorded its process id.
  void toolIs(std::string const& body) {
    auto const tool = install() / "bin/bayward-fpga-tool";
    fs::remove(tool);
    std::ofstream(tool) << "#!/bin/sh\necho $$ > '" << toolPid.string() << "'\n" << body << '\n';
    // A new file is not executable. The stream above was a temporary and is closed by now; Linux
    // refuses to run a file that is still open for writing.
    fs::permissions(tool, fs::perms::owner_all);
  }

  // 0 while the tool has not run.
  pid_t toolProcess() const {
    pid_t pid = 0;
    std::ifstream(toolPid) >> pid;
    return pid;
  }

  // The line that names the tool, which is the configure step of the one card that is upgraded.
  std::string namingLine() const {
    return Vek::format(
               "bayward-host: ending process %d, which still runs the configure step for "
               "Fabric4's Fpga0",
               toolProcess())
        .str();
  }

  // Call it once the host has ended, since its orphans come to this process only then. waitid
  // fails with ECHILD when the tool is no child of ours, which means that the host reaped it. If
  // it succeeds, a process id of 0 says that the tool still runs, and another that it ended
  // unreaped. A tool that was left is killed, so that it does not outlive the test.
  void expectReapedByTheHost() const {
    auto const pid = toolProcess();
    ASSERT_NE(pid, 0) << "the tool never ran";
    siginfo_t end{};
    if (waitid(P_PID, pid, &end, WEXITED | WNOHANG) == 0) {
      ADD_FAILURE() << "the host left its tool " << (end.si_pid ? "unreaped" : "running");
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    } else {
      EXPECT_EQ(errno, ECHILD);
    }
  }

  fs::path const toolPid = directory() / "tool.pid";
};

using Seconds = std::chrono::duration<double>;
// An ignored signal stays ignored across exec, so sleep does not heed SIGTERM either. exec also
// keeps the process id, so the recorded one is that of sleep.
constexpr char const* ignoresSigterm = "trap '' TERM\nexec sleep 1000";

// The rows walk through the stages of an ending. A tool that ignores SIGTERM lasts for the grace
// and the termination time, and one that heeds it goes when the grace is over. One further signal
// skips the rest of the grace, and a second skips the termination time too. The upper bounds are
// tight enough to tell a stage from the next.
TEST_F(HostWithTool, EndsWithinTheGraceAndEndsTheToolsThatOutlastIt) {
  // The signals that follow the one that ends the run, and how long the host then takes to end.
  struct {
    char const* tool;
    std::vector<int> further;
    double atLeast;
    double below;
  } const rows[] = {
      {ignoresSigterm, {}, toolGrace + toolTermination, toolGrace + toolTermination + 1.5},
      {"exec sleep 1000", {}, toolGrace, toolGrace + toolTermination - 0.1},
      {ignoresSigterm, {SIGINT}, toolTermination, toolTermination + 1.0},
      {ignoresSigterm, {SIGTERM, SIGINT}, 0.0, toolTermination - 0.1},
  };
  for (auto const& row : rows) {
    SCOPED_TRACE(testing::PrintToString(row.further) + " after SIGTERM, with " + row.tool);
    toolIs(row.tool);
    HostProcess host(command({"--for", "inf", "--simulated-time"}));
    // The signal has to find a tool that is running, so the test waits for the upgrade to begin.
    ASSERT_TRUE(host.awaitOutput("Fabric4 is upgradingFpga"));
    host.signal(SIGTERM);
    for (std::size_t i = 0; i < row.further.size(); ++i) {
      // Each comes once the host has shown that it heard the one before.
      ASSERT_TRUE(i == 0 ? host.awaitOutput("\nCard ") : host.awaitErrors("ending process"));
      host.signal(row.further[i]);
    }
    // Measured from the last signal, so the stages that earlier signals cut short do not count.
    auto const lastSignal = std::chrono::steady_clock::now();
    EXPECT_EQ(host.awaitEnd(), 1);
    Seconds const took = std::chrono::steady_clock::now() - lastSignal;
    EXPECT_GE(took.count(), row.atLeast);
    EXPECT_LT(took.count(), row.below);

    // One line in all, even in the row where the tool first ignores SIGTERM and has to be killed.
    EXPECT_THAT(linesOf(host.errors), ElementsAre(namingLine()));
    EXPECT_THAT(host.output, ContainsRegex("\nFabric4 +upgradingFpga "));
    expectReapedByTheHost();
    // The next row installs again, and fs::copy fails on a file that is already there.
    fs::remove_all(directory() / "an installation");
  }
}

TEST_F(HostWithTool, WaitsAtTheEndOfItsTimeForAToolThatEndsWithinTheGrace) {
  // It starts just after 6 s and so ends just after 9 s, about 2 s past the end of the run. The
  // host therefore takes more than 8 s, but does not use up the grace.
  toolIs("exec sleep 3");
  constexpr double runFor = 7.0;  // Fabric4's tool starts just after 6 s.
  auto const start = std::chrono::steady_clock::now();
  HostProcess host(command({"--for", Vek::format("%g", runFor).str()}));
  EXPECT_EQ(host.awaitEnd(), 1);
  Seconds const took = std::chrono::steady_clock::now() - start;
  EXPECT_GT(took.count(), runFor + 1.0);
  EXPECT_LT(took.count(), runFor + toolGrace);

  // A tool that ends by itself is not named. Its card is still listed as upgrading, and the status
  // is 1.
  EXPECT_EQ(host.errors, "");
  EXPECT_THAT(host.output, ContainsRegex("\nFabric4 +upgradingFpga "));
  expectReapedByTheHost();
}

}  // namespace
}  // namespace Testing
