// Walking a collection through the generic interface, also while it changes.
#include "introspection/Client.h"

// Walks a card driver's keyed collections through the generic interface and checks which keys,
// members and refusals come back. The fixture fills one collection with "b", "d" and "f"; some
// cases change that collection or its owner behind an iterator and then drain it with rest(). An
// iterator is stepped by handing it back to an interface, and the position lives in the iterator.
// The weak hook declared here serves the case that counts allocations, and is null when the
// sanitizer is not linked in.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*onMalloc)(void const*, std::size_t),
                                                         void (*onFree)(void const*))
    __attribute__((weak));

namespace Testing {
namespace {

using Hardware::PowerController::ControllerConfig;
using testing::ElementsAre, testing::IsEmpty;
using Iterator = Vek::GenericIf::AttributeIteratorConst;

class GenericIterator : public IntrospectionTest {
 protected:
  GenericIterator() {
    powerOn({.controllers = 0});
    cardDriver = wrap(driver());
    configs = cardDriver->attributeId("powerControllerConfig");
    // The keys go in out of order, so the "b", "d", "f" that the cases expect shows sorting by key
    // and not order of insertion.
    for (auto const* each : {"d", "b", "f"}) add(each);
  }

  void add(char const* each) {
    set(cardDriver, "powerControllerConfig", wrap(Vek::make<ControllerConfig>(each)));
  }

  // The keys from here to the end.
  std::vector<std::string> rest(Iterator const& iterator) const {
    std::vector<std::string> keys;
    // Stepping moves the caller's iterator although it is const here, so a second rest() on the
    // same one finds nothing.
    for (; cardDriver->attributeIterator_nonNull(iterator);
         cardDriver->attributeIterator_iterInc(iterator)) {
      keys.push_back(as<Vek::Name>(cardDriver->attributeIterator_iterKey(iterator)).str());
    }
    return keys;
  }

  If cardDriver;
  Vek::AttributeId configs;
};

TEST_F(GenericIterator, StartsAtTheFirstMemberOrAtAKeyThatIsThere) {
  EXPECT_THAT(rest(cardDriver->attributeIteratorConst(configs)), ElementsAre("b", "d", "f"));
  EXPECT_THAT(rest(cardDriver->attributeIteratorKeyConst(configs, name("d"))),
              ElementsAre("d", "f"));
  // An absent key gives an iterator at its end; it does not fall forward to "d".
  EXPECT_THAT(rest(cardDriver->attributeIteratorKeyConst(configs, name("c"))), IsEmpty());

  EXPECT_EQ(refusalOf([&] { cardDriver->attributeIteratorKeyConst(configs, nullptr); }),
            "type: name");
  EXPECT_EQ(
      refusalOf([&] { cardDriver->attributeIteratorConst(cardDriver->attributeId("state")); }),
      "unknown: PcieCardDriver");
}

TEST_F(GenericIterator, HoldsItsMemberAndGoesOnWhenMembersComeAndGo) {
  auto const iterator = cardDriver->attributeIteratorKeyConst(configs, name("d"));
  auto const copy = iterator;
  perform(cardDriver, "powerControllerConfig", opDel, name("d"));
  // "c" sorts before the held "d" and is missed, "e" sorts after it and is met: hence "d", "e",
  // "f", with "d" itself still there after its removal.
  add("c");
  add("e");

  EXPECT_EQ(as<ControllerConfig*>(cardDriver->attributeIterator_iterObj(iterator))->name(), "d");
  EXPECT_THAT(rest(iterator), ElementsAre("d", "e", "f"));
  // The copy has its own position: the line above has run the first iterator to its end.
  EXPECT_THAT(rest(copy), ElementsAre("d", "e", "f"));
}

TEST_F(GenericIterator, GivesMembersAsConstAsTheyOrTheInterfaceAre) {
  auto const first = [](If const& object, char const* collection) {
    return object->attributeIterator_iterObj(
        object->attributeIteratorConst(object->attributeId(collection)));
  };
  EXPECT_FALSE(first(cardDriver, "powerControllerConfig")->isConst());
  EXPECT_TRUE(first(wrap(driver(), asConst), "powerControllerConfig")->isConst());
  // Constness comes from either side: above the interface is const, here the member is const
  // though the interface is not.
  EXPECT_TRUE(first(cardDriver, "pointOfLoadStatus")->isConst());
  EXPECT_EQ(first(wrap(root()->reactor()), "pcieCardDriver")->type(), cardDriver->type());
}

TEST_F(GenericIterator, KeysADriverThatHasLostItsConfigurationByTheEmptyName) {
  auto const reactor = wrap(root()->reactor());
  driver()->configIs(nullptr);
  auto const iterator = reactor->attributeIteratorConst(reactor->attributeId("pcieCardDriver"));
  ASSERT_TRUE(reactor->attributeIterator_nonNull(iterator));
  EXPECT_EQ(as<Vek::Name>(reactor->attributeIterator_iterKey(iterator)), Vek::Name());
}

TEST_F(GenericIterator, AtItsEndOrOverNoObjectHasNothingAndStays) {
  auto const none = cardDriver->type()->genericIf_(nullptr, false);
  for (auto const& iterator :
       {cardDriver->attributeIteratorConst(cardDriver->attributeId("upgradableFpgaSm")),
        none->attributeIteratorConst(configs),
        none->attributeIteratorKeyConst(configs, name("b"))}) {
    // The step comes before the checks, so they also show that stepping at the end changes
    // nothing.
    none->attributeIterator_iterInc(iterator);
    EXPECT_FALSE(none->attributeIterator_nonNull(iterator));
    EXPECT_FALSE(none->attributeIterator_iterObj(iterator));
    EXPECT_FALSE(none->attributeIterator_iterKey(iterator));
  }
}

TEST_F(GenericIterator, OutlivesTheAgentAndItsInterfacesObject) {
  auto const iterator =
      cardDriver->attributeIteratorConst(cardDriver->attributeId("pointOfLoadStatus"));
  chassis.remove(firstCard);
  chassis.stopAgent();
  Vek::dynamicCast<Vek::GenericIfPtrInterface>(cardDriver)->objIs(nullptr);
  // rest() still steps through cardDriver, which has no object by now, so the iterator must bring
  // along all it needs.
  EXPECT_EQ(rest(iterator).size(), 2u);
}

TEST_F(GenericIterator, StepsWithoutAllocating) {
  if (!__sanitizer_install_malloc_and_free_hooks) GTEST_SKIP() << "needs the sanitizer's allocator";
  // Static, because the hook is a plain function pointer and its lambda can capture nothing.
  static std::size_t allocations = 0;
  __sanitizer_install_malloc_and_free_hooks([](void const*, std::size_t) { ++allocations; },
                                            [](void const*) {});
  for (auto const id : {configs, cardDriver->attributeId("pointOfLoadStatus")}) {
    auto const iterator = cardDriver->attributeIteratorConst(id);
    auto const before = allocations;
    while (cardDriver->attributeIterator_nonNull(iterator)) {
      cardDriver->attributeIterator_iterInc(iterator);
    }
    EXPECT_EQ(allocations, before);
  }
  // Guards against a hook that never fires, with which the equality above would hold for nothing.
  EXPECT_GT(allocations, 0u);
}

}  // namespace
}  // namespace Testing
