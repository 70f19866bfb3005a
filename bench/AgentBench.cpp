// What the agent costs, against its targets. Each benchmark's label says whether it meets its own.
#include <fcntl.h>
#include <malloc.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <ctime>
#include <filesystem>

#include <benchmark/benchmark.h>

#include "agent/Root.h"
#include "host/RunDirectory.h"
#include "platform/hardware/Supervisor.h"
#include "sim/Chassis.h"

namespace {

using CardState = Sim::Card::CardState;
using Stopwatch = std::chrono::steady_clock;

constexpr std::size_t smallChassis = 32;
constexpr std::size_t largeChassis = 512;

enum class Time { real, simulated };

// The agent on a chassis of plain cards.
class Rig {
 public:
  // The card sink is set before any card goes in, so that no power-on is missed. It captures this,
  // so a rig must stay where it was built.
  Rig(std::size_t cards, Time time) : cards_(cards) {
    loop.simulatedTimeIs(time == Time::simulated);
    Fru::runDirectoryIs(directory_.path().string());
    Vek::logSinkIs([](Vek::LogRecord const&) {});
    chassis.emplace();
    chassis->cardStateSinkIs([this](Vek::Name const&, CardState state) {
      if (state == CardState::poweredOn) powerOnTimes.push_back(Vek::now());
    });
    for (std::size_t k = 1; k <= cards; ++k) chassis->insert(Vek::format("Fabric%zu", k));
  }

  void powerOn() {
    chassis->startAgent(rootFactory);
    chassis->releaseStage();
    awaitPowerOns(cards_);
  }

  // The count is the total since the rig was built, not a number still to come. The longest wait,
  // for 512 cards a second apart after the first 3.1 s, ends at about 514 s, well within the
  // patience.
  void awaitPowerOns(std::size_t count) {
    constexpr Vek::Seconds patience = 3600;
    if (!loop.runFor(patience, [&] { return powerOnTimes.size() == count; })) {
      Vek::throwInternalException("the cards did not power on");
    }
  }

 private:
  std::size_t cards_;
  Host::RunDirectory directory_{std::nullopt};

 public:
  Vek::EventLoop& loop = Vek::EventLoop::global();
  std::vector<Vek::Seconds> powerOnTimes;
  // Declared last so that it is destroyed first, while the vector that its sink writes to still
  // exists.
  std::optional<Sim::Chassis> chassis;
};

// Sorts its own copy. There must be at least one sample. An even number yields the upper of the
// middle two: 20000 samples give index 10000, and 15 give index 7.
double median(std::vector<double> samples) {
  std::ranges::sort(samples);
  return samples[samples.size() / 2];
}

void judge(benchmark::State& state, char const* figure, double value, double limit) {
  state.counters[figure] = value;
  state.SetLabel(
      Vek::format("%s <= %g: %s", figure, limit, value <= limit ? "met" : "MISSED").str());
}

// Returns the moment just before the write.
Stopwatch::time_point requestPowerCycle(Vek::UniqueFd const& pipe) {
  constexpr char request[] = "\001\005test";
  auto const start = Stopwatch::now();
  // sizeof counts the terminating NUL as well, so seven bytes go out in one write.
  if (write(pipe.get(), request, sizeof request) < 0) Vek::throwSystemError("write");
  return start;
}

double microseconds(Stopwatch::duration duration) {
  return std::chrono::duration<double, std::micro>(duration).count();
}

// The least that any reader of a FIFO does.
class BareFifo {
 public:
  explicit BareFifo(Vek::String8 const& path) {
    if (mkfifo(path.c_str(), S_IRUSR | S_IWUSR) != 0) Vek::throwSystemError("mkfifo");
    // On Linux, opening a FIFO for both reading and writing succeeds without another end. The
    // write-only open below then finds a reader and does not block.
    reader_ = Vek::UniqueFd(open(path.c_str(), O_RDWR | O_NONBLOCK));
    writer_ = Vek::UniqueFd(open(path.c_str(), O_WRONLY));
    epoll_event event{.events = EPOLLIN, .data = {}};
    epoll_ctl(epoll_.get(), EPOLL_CTL_ADD, reader_.get(), &event);
  }

  Stopwatch::duration writeWaitAndRead() const {
    epoll_event event;
    std::array<char, PIPE_BUF> buffer;
    auto const start = requestPowerCycle(writer_);
    // The bytes are already in the pipe, so the endless timeout does not hang. The read must then
    // empty the pipe, or the next round's wait would answer to old data.
    epoll_wait(epoll_.get(), &event, 1, -1);
    if (read(reader_.get(), buffer.data(), buffer.size()) < 0) Vek::throwSystemError("read");
    return Stopwatch::now() - start;
  }

 private:
  Vek::UniqueFd epoll_{epoll_create1(0)};
  Vek::UniqueFd reader_, writer_;
};

// The two are measured in turns, and the card goes through a whole power-up between requests.
void pipeToFirstPinWrite(benchmark::State& state) {
  Rig rig(1, Time::simulated);
  rig.powerOn();
  auto const& card = rig.chassis->card("Fabric1");
  // A write-only open waits until the pipe has a reader, so it comes after the agent has started
  // and powered the card on.
  Vek::UniqueFd const pipe(
      open(Hardware::Card::CardStatus::powerRequestPipePath(card.name()).c_str(), O_WRONLY));
  BareFifo const fifo(Fru::runDirectory() + "/bare");

  std::optional<Stopwatch::time_point> pinWritten;
  auto const firstPin = Vek::make<Vek::Observer>(card.pinConfig(Sim::Signal::pcieReset),
                                                 [&](auto) { pinWritten = Stopwatch::now(); });
  std::vector<double> agent, bare;
  for (auto _ : state) {
    bare.push_back(microseconds(fifo.writeWaitAndRead()));

    pinWritten.reset();
    auto const start = requestPowerCycle(pipe);
    rig.loop.runUntil(Vek::never, [&] { return pinWritten.has_value(); });
    agent.push_back(microseconds(*pinWritten - start));
    // The argument is evaluated before the wait, so this means one more power-on from here. It
    // lies outside the interval that the agent's sample covers.
    rig.awaitPowerOns(rig.powerOnTimes.size() + 1);
  }
  state.counters["agent_us"] = median(agent);
  state.counters["bare_us"] = median(bare);
  judge(state, "ratio", median(agent) / median(bare), 2);
}
BENCHMARK(pipeToFirstPinWrite)->Iterations(20000)->Unit(benchmark::kMicrosecond);

// The sequence itself waits 3.1 s, and a second for each card ahead. The rest must be the
// hardware's: it answers twelve times on the way up.
void powerOnSchedule(benchmark::State& state) {
  constexpr Vek::Seconds firstCardOn = 3.1;
  constexpr int hardwareAnswers = 12;
  Vek::Seconds latest = 0;
  for (auto _ : state) {
    Rig rig(largeChassis, Time::simulated);
    auto due = Vek::now() + firstCardOn;
    rig.powerOn();
    // The postfix increment compares first and then moves on by a second: the first card is due
    // 3.1 s after the start, the second after 4.1 s, the 512th after 514.1 s. Being early counts
    // as much as being late.
    for (auto const time : rig.powerOnTimes) latest = std::max(latest, std::abs(time - due++));
  }
  state.counters["late_ms"] = latest * std::milli::den;
  // Lateness is expressed in hardware delays and rounded: 12.3 delays count as 12 and meet the
  // limit, 12.6 count as 13 and miss it.
  judge(state, "hardware_answers", std::round(latest / Sim::hardwareDelay), hardwareAnswers);
}
BENCHMARK(powerOnSchedule)->Iterations(1)->Unit(benchmark::kMillisecond);

double cpuMicrosecondsPerCard(std::size_t cards) {
  Rig rig(cards, Time::simulated);
  auto const start = std::clock();
  rig.powerOn();
  // Building the rig and tearing it down both fall outside the measured span. For example, 64 ms
  // of processor time for 32 cards gives 2000 microseconds per card.
  return double(std::clock() - start) / CLOCKS_PER_SEC * std::micro::den / double(cards);
}

void cpuTimePerCard(benchmark::State& state) {
  std::vector<double> small, large;
  for (auto _ : state) {
    small.push_back(cpuMicrosecondsPerCard(smallChassis));
    large.push_back(cpuMicrosecondsPerCard(largeChassis));
  }
  state.counters["us_at_32"] = median(small);
  state.counters["us_at_512"] = median(large);
  // A cost in proportion to the number of cards gives a ratio of 1. If the whole cost grew with
  // the square of that number, the ratio would be 16.
  judge(state, "ratio", median(large) / median(small), 2);
}
BENCHMARK(cpuTimePerCard)->Iterations(15)->Unit(benchmark::kMillisecond);

void memoryPerCard(benchmark::State& state) {
  // Large blocks that malloc maps separately are missing from the first field, so the second is
  // added.
  auto const heapKiB = [] { return double(mallinfo2().uordblks + mallinfo2().hblkhd) / 1024; };
  for (auto _ : state) {
    auto const before = heapKiB();
    Rig rig(largeChassis, Time::simulated);
    rig.powerOn();
    // The difference also holds the simulated chassis and the rig's own data, spread over the
    // cards. At 64 KiB each, 512 cards may take 32 MiB in all.
    judge(state, "KiB", (heapKiB() - before) / largeChassis, 64);
  }
}
BENCHMARK(memoryPerCard)->Iterations(1)->Unit(benchmark::kMillisecond);

// Every sleep is a voluntary context switch. The one that the measurement itself ends is not
// counted.
void idle(benchmark::State& state) {
  constexpr Vek::Seconds quietTime = 5;
  auto const sleeps = [] {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_nvcsw;
  };
  for (auto _ : state) {
    Rig rig(2, Time::real);
    rig.powerOn();
    rig.loop.runFor(1);  // The hardware's last answers.
    auto const before = sleeps();
    rig.loop.runFor(quietTime);
    // With nothing to do, the loop sleeps once for the whole quiet time: the difference is 1 and
    // the figure 0. A single further sleep already misses the limit.
    judge(state, "wake_ups", double(sleeps() - before - 1), 0);
    std::filesystem::directory_iterator const threads("/proc/self/task");
    state.counters["threads"] = double(std::distance(begin(threads), end(threads)));
  }
}
BENCHMARK(idle)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
