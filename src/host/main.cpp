// bayward-host: loads the agent's library and runs it on a simulated chassis.
#include <dlfcn.h>
#include <sys/resource.h>

#include <iostream>

#include "host/Console.h"
#include "host/Options.h"
#include "host/RunDirectory.h"
#include "host/RunningTools.h"
#include "host/StopSignals.h"
#include "platform/hardware/Supervisor.h"
#include "platform/vek/Trace.h"
#include "platform/vek/introspection/IntrospectionReactor.h"

namespace Host {
namespace {

enum ExitStatus { allCardsOn = 0, cardNotOn = 1, cannotStart = 2 };

// Cards are switched on a second apart, and one that was upgraded queues a second time.
Vek::Seconds timeToPowerOn(std::size_t cards) {
  constexpr Vek::Seconds perCard = 1.0;
  constexpr Vek::Seconds margin = 30.0;
  return perCard * static_cast<double>(cards) + margin;
}

// Every card's pipe takes one, and a card that finds none would run deaf to requests.
void reserveDescriptors(std::size_t cards) {
  constexpr rlim_t forTheRest = 32;
  rlimit limit{};
  getrlimit(RLIMIT_NOFILE, &limit);
  limit.rlim_cur = std::max(limit.rlim_cur, cards + forTheRest);
  if (setrlimit(RLIMIT_NOFILE, &limit) != 0) {
    throw Vek::Exception(
        Vek::format("%zu cards need more than the limit of %lu open files", cards, limit.rlim_max));
  }
}

// The library is never closed: the platform keeps pointers into it until the process ends.
AgentBase::RootFactory* loadAgent() {
  // An agent registers its model while it is loaded, or never.
  Vek::IntrospectionReactor::global()->activeIs(true);
  auto const path = Sim::programDirectory().parent_path() / "lib/libbayward.so";
  void* const library = dlopen(path.c_str(), RTLD_NOW);
  void* const factory = library ? dlsym(library, "rootFactory") : nullptr;
  if (!factory) throw Vek::Exception(Vek::format("cannot load the agent: %s", dlerror()));
  return reinterpret_cast<AgentBase::RootFactory*>(factory);
}

void enableTraces(std::vector<TraceLevels> const& traces) {
  for (auto const& [facility, first, last] : traces) {
    for (int level = first; level <= last; ++level) {
      Vek::TraceFacility::named(facility).enabledIs(level, true);
    }
  }
}

ExitStatus run(Options const& options) {
  auto& loop = Vek::EventLoop::global();
  loop.simulatedTimeIs(options.simulatedTime);
  enableTraces(options.traces);
  reserveDescriptors(options.cards);
  StopSignals const signals;
  Console const console;
  auto* const factory = loadAgent();

  RunDirectory const directory(options.runDirectory);
  Fru::runDirectoryIs(directory.path().string());
  if (directory.temporary()) std::cout << "Run directory: " << Fru::runDirectory() << std::endl;

  std::set<Vek::Name> cardsOn;
  Sim::Chassis chassis;
  chassis.cardStateSinkIs([&](Vek::Name const& card, Sim::Card::CardState state) {
    console.printState(card, state);
    cardsOn.erase(card);
    if (state == Sim::Card::CardState::poweredOn) cardsOn.insert(card);
  });
  chassis.insertDefaultCards(options.cards);
  chassis.startAgent(factory);
  auto const failure = chassis.database().entityManager->mountFailure();
  if (!failure.empty()) throw Vek::Exception(failure);
  chassis.releaseStage();

  auto const allOn = [&] { return cardsOn.size() == options.cards; };
  loop.runFor(options.duration.value_or(timeToPowerOn(options.cards)),
              [&] { return signals.received() || (!options.duration && allOn()); });
  console.printCards(chassis);
  auto const status = allOn() ? allCardsOn : cardNotOn;
  chassis.shutDown();
  endRunningTools(chassis, signals);
  return status;
}

}  // namespace
}  // namespace Host

int main(int argc, char** argv) {
  try {
    auto const options = Host::parseOptions({argv + 1, argv + argc});
    if (!options.help) return Host::run(options);
    std::cout << Host::usage;
    return EXIT_SUCCESS;
  } catch (std::exception const& error) {
    std::cerr << "bayward-host: " << Vek::escapeControlCharacters(error.what()) << '\n';
    return Host::cannotStart;
  }
}
