// What loading the built library registers. That happens once in a process, so each case loads it
// in a child of its own, which describes what it finds on its standard error.
#include <dlfcn.h>

#include <iostream>
#include <map>

#include "model/LoadTime.h"
#include "platform/vek/attrlog/StreamAdapter.h"
#include "platform/vek/introspection/IntrospectionReactor.h"
#include "platform/vek/introspection/ObjectIf.h"
#include "sim/Chassis.h"
#include "support/PlatformTest.h"

namespace Testing {
namespace {

using Kind = Vek::IntrospectionReactor::Announcement::Kind;

// Each type with its open scopes and with the entry that was announced before it, then the counts.
void printRegistration() {
  std::map<Kind, int> ownEntries;
  Vek::Name lastEntry;
  for (auto const& announced : Vek::IntrospectionReactor::global()->announcements()) {
    if (announced.kind == Kind::type) {
      for (auto const& scope : announced.scopes) std::cerr << scope << '/';
      std::cerr << announced.name;
      // Only a type inside a class has a second scope: DriverState is printed with the entry
      // before it, "after name", Root without one.
      if (announced.scopes.size() > 1) std::cerr << " after " << lastEntry;
      std::cerr << '\n';
    } else if (announced.attr && !announced.attr->definition().inherited) {
      // Inherited entries are left out of the counts, and do not become the entry that a type is
      // said to follow.
      ++ownEntries[announced.kind];
      lastEntry = announced.name;
    }
  }
  // A kind that was never announced reads as 0 here, as the map makes it on demand.
  std::cerr << ownEntries[Kind::definedAttr] << " defined, " << ownEntries[Kind::builtAttr]
            << " built\n";
}

// How many of each class's entries the library found in its descriptor at load. This program does
// not link the library, so it looks the table up by its symbol, Bayward::agentModel.
void printKeptEntries(void* library) {
  // dlsym finds the table by this mangled name alone, so a new name or namespace for agentModel
  // has to be repeated in the string.
  auto const& model =
      *static_cast<Bayward::AgentModel const*>(dlsym(library, "_ZN7Bayward10agentModelE"));
  std::cerr << "kept";
  // This order is that of the seven fractions in the expected text.
  for (auto const* kept :
       {&model.supePciePortResetter, &model.cardPipePowerCycleLogSm, &model.pcieCardDriver,
        &model.hardResetCount, &model.configReactor, &model.zorlanCardSsoSm, &model.root}) {
    auto const found = std::ranges::count_if(
        kept->entries, [](auto const& entry) { return entry.second != nullptr; });
    std::cerr << ' ' << found << '/' << kept->entries.size();
  }
  std::cerr << '\n';
}

void* load(bool introspectionAtLoad) {
  // Set before dlopen, because the library registers as it loads; afterwards the switch comes too
  // late.
  Vek::IntrospectionReactor::global()->activeIs(introspectionAtLoad);
  auto const path = Sim::programDirectory().parent_path() / "lib/libbayward.so";
  return dlopen(path.c_str(), RTLD_NOW);
}

void loadAndRun(bool introspectionAtLoad) {
  Sandbox sandbox;
  void* const library = load(introspectionAtLoad);
  void* const factory = dlsym(library, "rootFactory");
  // Too late for a model that has not been registered.
  Vek::IntrospectionReactor::global()->activeIs(true);

  Sim::Chassis chassis;
  chassis.startAgent(reinterpret_cast<AgentBase::RootFactory*>(factory));
  chassis.releaseStage();
  auto const& card = chassis.insert("Fabric1", {.fpgas = {{}}});
  sandbox.loop.runFor(60.0);

  // Only the lookup by name depends on the registration: the id 516 still gets its answer when the
  // name gives -1.
  constexpr Vek::AttributeId ssoAgentNameId = 516;
  auto const root = Vek::VekType::typeNode("Bayward::Root")->genericIf("/ZorlanCard", false);
  auto const* const smState = Vek::VekType::typeNode("Bayward::UpgradableFpgaSm::SmState");
  printRegistration();
  printKeptEntries(library);
  std::cerr
      << "card " << card.state() << ", by name " << root->attributeId("ssoAgentName") << ", by id "
      << root->attributeOp({ssoAgentNameId, Vek::GenericIf::AttributeOp::opGet}, {}, {})->strRep()
      << ", " << smState->genericIf("upToDate", true)->strRep() << '\n';
}

void expectOnLoad(bool introspectionAtLoad, std::string const& description) {
  // In this style the child runs the program afresh up to the statement below, so it starts
  // without the library whatever earlier cases did. Its whole standard error must equal the
  // description, so one stray line fails the case.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT((loadAndRun(introspectionAtLoad), std::exit(EXIT_SUCCESS)),
              testing::ExitedWithCode(EXIT_SUCCESS), testing::Eq(description));
}

// The scopes show that UpgradableFpgaSm is registered while PcieCardDriver is still open. The
// figures are exact: an attribute added to a class changes the counts here, and also a fraction if
// the class is one of the seven.
TEST(Load, WithIntrospectionOnRegistersTheModelOnceWithTheFpgaModelInsideTheDriver) {
  expectOnLoad(
      true,
      "Bayward/SupePciePortResetter\n"
      "Bayward/CardPipePowerCycleLogSm\n"
      "Bayward/PcieCardDriver\n"
      "Bayward/PcieCardDriver/DriverState after name\n"
      "Bayward/PcieCardDriver/EjectorHandleState after powerFuseEjector\n"
      "Bayward/PcieCardDriver/Bayward/UpgradableFpgaSm after pciFpgaStatus\n"
      "Bayward/PcieCardDriver/Bayward/UpgradableFpgaSm/SmState after pcieSwitchPciAddress\n"
      "Bayward/HardResetCount\n"
      "Bayward/ConfigReactor\n"
      "Bayward/ZorlanCardSsoSm\n"
      "Bayward/Root\n"
      "204 defined, 39 built\n"
      "kept 6/6 10/10 103/103 4/4 17/17 4/4 12/12\n"
      "card poweredOn, by name 516, by id 'ZorlanCard', 'upToDate'\n");
}

TEST(Load, WithIntrospectionOffNeverRegistersAndTheAgentWorksAllTheSame) {
  expectOnLoad(false,
               "0 defined, 0 built\n"
               "kept 0/6 0/10 0/103 0/4 0/17 0/4 0/12\n"
               "card poweredOn, by name -1, by id 'ZorlanCard', 'upToDate'\n");
}

void loadAndChangeAReadOnlyCounter() {
  load(true);
  auto const out = Vek::make<Vek::NboAttrLog::Out>("peer");
  // The name in its serialized form: its length in four bytes, most significant first, here 7 for
  // "Fabric1". The braces keep the zero bytes, at which a string literal would end.
  out->in()->append(std::string({0, 0, 0, 7}) + "Fabric1");
  auto const counter =
      Vek::VekType::typeNode("Bayward::HardResetCount")->newEntity(out->in(), 0, 0, nullptr);
  auto const adapter =
      counter->vekNboAttrLogSaIs(Vek::StreamAdapter::needsWritePermission, 0, out, nullptr);
  // 258 is serialNum and 259 is count, as the expected text shows. errorOf() catches the first
  // refusal, so the second id is tried too.
  for (auto const id : {258, 259}) {
    std::cerr << errorOf<Vek::Exception>([&] { adapter->doNotification(id, nullptr); }) << '\n';
  }
}

TEST(Load, WithIntrospectionOnTheAttributeLogNamesWhatIsReadOnly) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT((loadAndChangeAReadOnlyCounter(), std::exit(EXIT_SUCCESS)),
              testing::ExitedWithCode(EXIT_SUCCESS),
              testing::Eq("attribute 'serialNum' of read-only entity 'Fabric1' was written\n"
                          "attribute 'count' of read-only entity 'Fabric1' was written\n"));
}

}  // namespace
}  // namespace Testing
