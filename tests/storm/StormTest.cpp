// Runs the storms of BAYWARD_STORM_SEEDS=FIRST-LAST. A single seed, as in 17-17, tells its whole
// story as it goes, the agent's traces included.
#include <sys/wait.h>

#include <iostream>

#include "storm/Storm.h"

#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/lsan_interface.h>
#endif

namespace Testing {
namespace {

// The variable's name also goes into the replay line, so that line can be pasted before the
// command to run one storm again.
constexpr char const* seedsVariable = "BAYWARD_STORM_SEEDS";
constexpr char const* defaultSeeds = "1-40";

struct Seeds {
  std::uint32_t first = 0;
  std::uint32_t last = 0;
};

// Both numbers are printed back and compared with the text, so signs, leading zeros, blanks and
// trailing characters are refused: 1-40 passes, while 01-40, 1-40x and 9-3 give nothing. A
// variable that is set but empty is refused as well, since it reads as 0-0.
std::optional<Seeds> chosenSeeds() {
  char const* const chosen = std::getenv(seedsVariable);
  std::string const text = chosen ? chosen : defaultSeeds;
  Seeds seeds;
  char dash = 0;
  std::istringstream(text) >> seeds.first >> dash >> seeds.last;
  bool const exact = text == std::to_string(seeds.first) + '-' + std::to_string(seeds.last);
  return exact && seeds.first <= seeds.last ? std::optional(seeds) : std::nullopt;
}

// The seed comes first, so that it is there however the process ends.
void runStorm(std::uint64_t seed, Storm::Listener const& listener, Storm::Traces traces) {
  auto const replay = Vek::format("%s=%lu-%lu", seedsVariable, seed, seed);
  std::cout << replay << std::endl;
  SCOPED_TRACE(replay);
  // The storm is a temporary, so its destructor and the checks in there run while the trace above
  // still names the seed, and before the caller counts what is left.
  Storm(seed, listener, traces).run();
}

void checkNothingIsLeft(std::size_t descriptorsBefore) {
  EXPECT_EQ(openDescriptors(), descriptorsBefore);
  // -1 means that there is no child. 0 would be one that still runs, and a process id one that had
  // ended unreaped.
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1) << "a child process is left";
#ifdef __SANITIZE_ADDRESS__
  EXPECT_FALSE(__lsan_do_recoverable_leak_check());
#endif
}

TEST(Storm, BreaksNoRuleAndLeavesNoCardDown) {
  auto const seeds = chosenSeeds();
  ASSERT_TRUE(seeds) << seedsVariable << " must be FIRST-LAST";
  bool const single = seeds->first == seeds->last;
  auto const listener = [single](std::string const& line) {
    if (single) std::cout << line << std::endl;
  };

  Vek::EventLoop::global();  // Its descriptors are there to stay.
  auto const descriptors = openDescriptors();
  // The counter is wider than the ends of the range: at a last seed of 4294967295, a 32-bit
  // counter would wrap to 0 and go on.
  for (std::uint64_t seed = seeds->first; seed <= seeds->last && !HasFailure(); ++seed) {
    runStorm(seed, listener, single ? Storm::Traces::on : Storm::Traces::off);
    checkNothingIsLeft(descriptors);
  }
}

TEST(Storm, ReplaysExactly) {
  auto const storyOf = [](std::uint64_t seed) {
    std::vector<std::string> story;
    runStorm(
        seed, [&](std::string const& line) { story.push_back(line); }, Storm::Traces::on);
    return story;
  };
  for (std::uint64_t const seed : {1, 2, 3}) {
    auto const story = storyOf(seed);
    EXPECT_THAT(storyOf(seed), testing::ElementsAreArray(story));
  }
}

}  // namespace
}  // namespace Testing
