// No generic operation may crash the agent: each ends with a result or one of the framework's
// errors. Both tests learn the entries and their arguments from the registration.
#include <cmath>
#include <random>

#include "introspection/Client.h"

namespace Testing {
namespace {

using namespace Bayward;
using Elements = Vek::GenericIf::List::Elements;
using Entry = Vek::VekAttr::Definition;
using Introspection = Vek::VekAttr::VekAttrIntrospectionFlags;

// A card whose FPGA never shows up, so that an object of every class is alive and no tool runs.
class Scene : public AgentSandbox {
 public:
  Scene() {
    registerModel();
    auto& card = insert({.fpgas = {{.installedRevision = std::nullopt}},
                         .partialReconfigs = {Hardware::Xilinx::ReconfigState::done}});
    EXPECT_TRUE(runUntil(DriverState::runFpgaUpgrade));
    auto const& fpga = card.fpga();
    auto const& database = chassis.database();
    auto const& config = *card.config();
    auto const image = *config.partialReconfigConfig.begin();
    auto const ended = Vek::make<Vek::ChildSiginfo>("ended");
    ended->endIs(Vek::ChildSiginfo::SignalCode::exited, 0, 0);
    auto const d = driver();

    // One object for each class, in a fixed order: the sweep passes an index into this list and
    // expects the same class there in every new Scene.
    objects = {wrap(root()),
               wrap(root()->zorlanCardSsoSm()),
               wrap(root()->reactor()),
               wrap(root()->reactor()->hardResetCount(firstCard)),
               wrap(d),
               wrap(d->supePciePortResetter()),
               wrap(d->delayLogSm()),
               wrap(d->upgradableFpgaSm(fpga.config->name()))};
    // The order counts: candidatesFor takes the first sample of a type as the good one, so the
    // card's name stands before the empty text and the empty name. Others are limits, such as 255,
    // UINT32_MAX and not-a-number.
    addSamples(true, false, std::uint8_t{255}, std::uint32_t{0}, UINT32_MAX, 1.0, 0.0, -Vek::never,
               1e300, std::nan(""), Vek::String8(firstCard), Vek::String8(), Vek::Name(firstCard),
               Vek::Name(), fpga.config->name(), image->name(), Hardware::PciDeviceAddr());
    addEnumerations<DriverState, PcieCardDriver::EjectorHandleState, UpgradableFpgaSm::SmState,
                    CardState, Statra::MountStatus>();
    addSamples(root(), root()->redundancyStatus(),
               root()->zorlanCardSsoSm()->switchoverEventConfig(), database.entityManager,
               database.cardConfig, database.cardStatus, database.powerFuse, database.ejectorFuse,
               database.pciDevices, database.slots, database.supervisorSwitch, card.config(),
               card.status(), d->vekFwkActivity(), d->clock(), d->fileDescriptor(),
               d->ecbOn1PinConfig(), d->powerGoodPinStatus(), d->tempAlertPinStatus(),
               d->pcieSwitchConfig(), d->pcieSwitchStatus(), d->supePciConfig(), fpga.bridge,
               fpga.config, fpga.status, fpga.device, ended, *config.powerControllerConfig.begin(),
               *config.powerControllerStatus.begin(), image, *config.partialReconfigStatus.begin());
  }

  // Parameters name their types in the model's notation.
  std::vector<If> samplesOf(Vek::Name const& typeName) const {
    std::string const wanted = typeName == "Vek::Seconds" ? "double" : typeName.str();
    std::vector<If> found;
    for (auto const& sample : samples) {
      // Compares from the end, so a scope in front of the wanted name does no harm: a sample type
      // named "String8" would serve "Vek::String8".
      if (wanted.ends_with(sample->type()->name().str())) found.push_back(sample);
    }
    return found;
  }

  std::vector<If> objects;
  std::vector<If> samples;

 private:
  void addSamples(auto const&... values) { (samples.push_back(wrap(values)), ...); }

  // Every value, and one that has no name.
  template <class... Enumerations>
  void addEnumerations() {
    auto const add = [this]<class E>(E) {
      for (auto const& each : enumeration(E{}).enumerators) addSamples(static_cast<E>(each.value));
      addSamples(static_cast<E>(UINT32_MAX));
    };
    (add(Enumerations{}), ...);
  }
};

// False when the operation is refused. Any error but the framework's fails the test.
bool attempt(If const& object, Op const& op, If const& key, If const& value, If* result = nullptr) {
  Vek::Expect const expect(Vek::ExceptionId::any);
  try {
    auto const answer = object->attributeOp(op, key, value);
    // A result must also survive being copied and printed. An error of the framework here counts
    // as a refusal, and the caller's result stays as it was.
    if (answer) answer->clone()->strRep();
    if (result) *result = answer;
    return true;
  } catch (Vek::Exception const&) {
    return false;
  }
}

// Keys and values: good, empty and wrong ones, and lists with such an element, too few or too many.
std::vector<If> candidatesFor(Scene const& scene, Entry const& entry) {
  auto const wrong = wrap(std::uint16_t{1});
  auto candidates = scene.samplesOf(entry.type->name());
  Elements good;
  // at(0) throws if the Scene has no sample of a parameter's type, so a type that is new to the
  // model has to be added there.
  for (auto const& type : entry.parameterTypes) good.push_back(scene.samplesOf(type).at(0));
  candidates.insert(candidates.end(), {list(good), nullptr, wrong, name(firstCard)});

  // Varies one position at a time and keeps the others good. For two parameters with 3 and 4
  // samples that makes 5 + 6 varied lists and 2 short ones, 13 in all, where every combination
  // would make 30.
  for (std::size_t position = 0; position < good.size(); ++position) {
    auto others = scene.samplesOf(entry.parameterTypes[position]);
    others.insert(others.end(), {nullptr, wrong});
    for (auto const& other : others) {
      auto elements = good;
      elements[position] = other;
      candidates.push_back(list(elements));
    }
    candidates.push_back(list({good.begin(), good.begin() + position}));
  }
  good.push_back(wrong);
  candidates.push_back(list(good));
  return candidates;
}

// Anything may be asked for an iterator, and a collection gives one over all of its members.
void walk(If const& object, Entry const& entry) {
  auto const refusal = refusalOf([&] {
    auto const iterator = object->attributeIteratorConst(entry.id);
    for (; object->attributeIterator_nonNull(iterator);
         object->attributeIterator_iterInc(iterator)) {
      auto const key = object->attributeIterator_iterKey(iterator);
      // Looking the member up by the iterator's key must lead to the same object, so the raw
      // pointers are compared.
      auto const member = object->attributeOp({entry.id, opGet}, key, nullptr);
      EXPECT_EQ(object->attributeIterator_iterObj(iterator)->voidPtrIs(entry.type),
                member->voidPtrIs(entry.type));
    }
  });
  // Works both ways: a collection that refuses fails the test, and so does any other entry that
  // gives an iterator.
  EXPECT_EQ(refusal == "none", entry.introspection == Introspection::collection) << refusal;
}

// A member that is there would be found, and its constructor would never see the arguments.
void removeKnownMembers(Scene const& scene, If const& object, Entry const& entry) {
  for (auto const& key : scene.samplesOf(entry.keyType->name())) {
    attempt(object, {entry.id, opDel}, key, nullptr);
  }
}

// Returns whether any operation was served.
bool sweep(Scene& scene, If const& object, Entry const& entry) {
  // Comes first, while the collections still have the members that the operations below delete.
  walk(object, entry);
  bool served = false;
  auto const candidates = candidatesFor(scene, entry);
  for (auto const op : {opGet, opCount, opVersion, opHasKey, opSet, opDel, Op::OpId{-1}}) {
    for (auto const& candidate : candidates) {
      if (op == opSet && entry.keyType) removeKnownMembers(scene, object, entry);
      served |= attempt(object, {entry.id, op}, candidate, nullptr);
      served |= attempt(object, {entry.id, op}, nullptr, candidate);
    }
  }
  // Gives whatever the operations have scheduled the time to run, while this scene still exists.
  scene.loop.runFor(200.0);
  return served;
}

void emptyEveryReference(If const& object) {
  for (auto const& attr : object->type()->attributeQ()) {
    attempt(object, {attr->id(), opSet}, nullptr, nullptr);
  }
}

// What prepare() makes of the object: left as the Scene built it, with the references of all the
// Scene's objects set to null, with its agent stopped, or an interface of its class over no
// object.
enum class Condition { live, emptied, orphaned, absent };

// An object of the given class in the given condition.
If prepare(Scene& scene, std::size_t index, Condition condition) {
  auto object = scene.objects[index];
  if (condition == Condition::absent) return object->type()->genericIf_(nullptr, false);
  if (condition == Condition::emptied) std::ranges::for_each(scene.objects, emptyEveryReference);
  if (condition == Condition::orphaned) {
    scene.objects.clear();
    std::erase_if(scene.samples, [](If const& each) { return each->type() == Root::_fwkType(); });
    // Parameters of the root's type still need a sample, so a root that was never started takes
    // the place of the erased ones.
    scene.samples.push_back(wrap(Bayward::rootFactory("Spare")));
    scene.chassis.stopAgent();
  }
  return object;
}

class Sweep : public testing::TestWithParam<Condition> {};

TEST_P(Sweep, EveryOperationOnEveryEntryEndsWithAResultOrAFrameworkError) {
  auto const classes = Scene().objects.size();
  for (std::size_t index = 0; index < classes; ++index) {
    auto const* const type = Scene().objects[index]->type();
    for (auto const& attr : type->attributeQ()) {
      SCOPED_TRACE(type->name() + "::" + attr->name());
      // Each entry gets a new Scene, since the sweep deletes members and may leave the agent
      // stopped.
      Scene scene;
      bool const served = sweep(scene, prepare(scene, index, GetParam()), attr->definition());
      // Without this, a sweep in which everything was refused would pass. Only the entry with the
      // id noAttribute, and an interface without an object, must serve nothing.
      EXPECT_EQ(served, attr->id() != Vek::noAttribute && GetParam() != Condition::absent);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Objects, Sweep,
                         testing::Values(Condition::live, Condition::emptied, Condition::orphaned,
                                         Condition::absent));

// Well-formed operations in an order that the agent would never choose, while its time goes on.
// Whatever they build becomes a target too, and is let go at some later point.
class Meddler {
 public:
  explicit Meddler(unsigned seed) : random_(seed) {}

  void step() {
    auto const object = pick(scene_.objects);
    auto const& entry = pick(object->type()->attributeQ())->definition();
    If result;
    if (entry.introspection == Introspection::method) {
      attempt(object, {entry.id, opGet}, argumentsFor(entry), nullptr);
    } else if (oneIn(4)) {
      auto const key = entry.keyType ? sampleOf(entry.keyType->name()) : nullptr;
      attempt(object, {entry.id, oneIn(2) ? opGet : opDel}, key, nullptr, &result);
    } else {
      // An entry with parameters takes a list of them, from which a member is built; one without
      // takes a plain value.
      auto const value =
          entry.parameterTypes.empty() ? sampleOf(entry.type->name()) : argumentsFor(entry);
      attempt(object, {entry.id, opSet}, nullptr, value, &result);
    }

    if (result && result->type()->definition().hasGenericIfSupport &&
        !result->type()->definition().isValue) {
      scene_.objects.push_back(result);
    }
    // pick() returns a copy, which stays valid while erase moves the elements. The Scene starts
    // with 8 targets, so the limit of 12 leaves room for 4 built ones before any is dropped.
    if (scene_.objects.size() > mostObjects) std::erase(scene_.objects, pick(scene_.objects));
    // Time passes in one step out of three, and one in ten of those jumps by 100.0: about 333 and
    // 33 of a run's 1000 steps.
    if (oneIn(3)) scene_.loop.runFor(oneIn(10) ? 100.0 : 1.0);
  }

 private:
  static constexpr std::size_t mostObjects = 12;

  // std::mt19937 gives the same numbers for a seed with any standard library, and the plain
  // remainder keeps it so, which a standard distribution would not.
  bool oneIn(unsigned count) { return random_() % count == 0; }
  template <class T>
  T pick(std::vector<T> const& choices) {
    return choices[random_() % choices.size()];
  }

  If sampleOf(Vek::Name const& type) {
    auto const samples = scene_.samplesOf(type);
    // Null if nothing fits, and one time in eight all the same, so null arguments turn up among
    // good ones.
    return samples.empty() || oneIn(8) ? nullptr : pick(samples);
  }
  If argumentsFor(Entry const& entry) {
    Elements elements;
    for (auto const& type : entry.parameterTypes) elements.push_back(sampleOf(type));
    return list(elements);
  }

  Scene scene_;
  std::mt19937 random_;
};

// Runs 8 seeds of 1000 steps each. There is no result to compare: an exception that is not the
// framework's escapes attempt() and fails the test.
TEST(Meddling, NeverCrashesTheAgent) {
  for (unsigned seed = 0; seed < 8; ++seed) {
    SCOPED_TRACE(seed);
    Meddler meddler(seed);
    for (int step = 0; step < 1000; ++step) meddler.step();
  }
}

}  // namespace
}  // namespace Testing
