// The life of counted objects, and walks over collections that change underfoot.
#include <set>

#include "platform/vek/Dir.h"
#include "support/PlatformTest.h"

namespace Testing {
namespace {

// The private destructor rules out a Mortal on the stack or a plain delete: its life ends through
// the counting.
class Mortal : public Vek::Entity {
 public:
  explicit Mortal(Vek::Name name = "mortal") : Entity(std::move(name)) {}

  std::function<void()> atZeroReferences;
  std::function<void()> inDestructor;

 private:
  ~Mortal() override {
    if (inDestructor) inDestructor();
  }
  // Taken out before it runs, so a rescued object that drops to zero a second time dies without
  // another rescue.
  void zeroReferencesIs(bool) override {
    if (auto const action = std::exchange(atZeroReferences, nullptr)) action();
  }
};

TEST(Object, ItsDestructorMayCountItAndFindsThatNothingPointsAtItAnyMore) {
  auto owner = Vek::make<Mortal>();
  auto const successor = Vek::make<Mortal>();
  std::vector<std::optional<Vek::BackPtr<Mortal>>> backPointers(5, owner.get());
  // Takes out one from the middle, then the first and the last, so the two left over have lost
  // their neighbours on either side.
  for (auto const gone : {2, 0, 4}) backPointers[gone].reset();

  int deaths = 0;
  // The raw pointer is captured because the owner already holds the successor when the destructor
  // runs. Counting the dying object up and down again in there must not destroy it twice, which
  // the single death confirms.
  owner->inDestructor = [&, dying = owner.get()] {
    Vek::Ptr const counted(dying);
    ++deaths;
    EXPECT_EQ(owner, successor);
    EXPECT_EQ(backPointers[1]->get(), nullptr);
    EXPECT_EQ(backPointers[3]->get(), nullptr);
  };
  owner = successor;
  EXPECT_EQ(deaths, 1);
}

TEST(Object, ANewReferenceAtTheLastMomentSavesIt) {
  auto object = Vek::make<Mortal>();
  Vek::BackPtr<Mortal> const back(object.get());
  Vek::Ptr<Mortal> rescuer;
  // The back pointer must still give a reference when the count has just reached zero. That new
  // reference keeps the object alive until the rescuer lets go.
  object->atZeroReferences = [&] { rescuer = back.lock(); };
  object = nullptr;
  ASSERT_NE(back.get(), nullptr);
  rescuer = nullptr;
  EXPECT_EQ(back.get(), nullptr);
}

TEST(Object, ItsFullNameFollowsItsDirectory) {
  auto directory = Vek::make<Vek::Dir>("dir");
  auto const replaced = Vek::make<Mortal>(), child = Vek::make<Mortal>();
  directory->entityIs(replaced);
  // Both are called "mortal", so the second takes the place of the first, which loses its
  // directory in its full name. The survivor loses it when the directory dies.
  directory->entityIs(child);
  EXPECT_EQ(replaced->fullName(), "mortal");
  EXPECT_EQ(child->fullName(), "dir/mortal");
  directory = nullptr;
  EXPECT_EQ(child->fullName(), "mortal");
}

using Ordered = Vek::RbTreeMap<Mortal>;

// The members are walked as a, b, d, f, and each case meddles at b. A "c" added there lies ahead
// and is met, an "A" sorts before "a" and is missed, and a new "b" is not visited again. In the
// last case it is the death of b that erases d.
TEST(Collection, AWalkGoesOnInOrderWhateverHappensAtItsCurrentMember) {
  struct Case {
    std::function<void(Ordered&)> atB;
    std::string visited;
  };
  auto const add = [](Ordered& map, char const* name) { map.insert(Vek::make<Mortal>(name)); };
  for (auto const& [atB, expected] : std::vector<Case>{
           {[](auto& map) { map.erase("b"); }, "abdf"},
           {[](auto& map) { map.erase("d"); }, "abf"},
           {[](auto& map) { map.clear(); }, "ab"},
           {[&](auto& map) { add(map, "c"), add(map, "A"); }, "abcdf"},
           {[&](auto& map) { add(map, "b"); }, "abdf"},
           {[&](auto& map) { map.erase("b"), add(map, "b"); }, "abdf"},
           {[](auto& map) { map.erase("b")->inDestructor = [&] { map.erase("d"); }; }, "abf"},
       }) {
    Ordered map;
    for (auto const* name : {"d", "a", "f", "b"}) add(map, name);
    std::string visited;
    for (auto const& member : map) {
      if (member->name() == "b") atB(map);
      // The member is read after it may have been erased, so the walk has to keep it alive until
      // it moves on.
      visited += member->name().str();
    }
    EXPECT_EQ(visited, expected);
  }
}

TEST(Collection, AWalkMeetsEveryOldMemberOnceWhileAHashMapGrowsAndShrinks) {
  constexpr int oldMembers = 50;
  Vek::HashMap<Mortal> map;
  for (int i = 0; i < oldMembers; ++i) map.insert(Vek::make<Mortal>(Vek::format("old%d", i)));

  // A multiset, so that a member met twice would count as 2.
  std::multiset<Vek::Name> visited;
  for (auto member = map.begin(); member; ++member) {
    // Added members are skipped, for if they added more in turn the walk might never end.
    if (!member.key().str().starts_with("old")) continue;
    visited.insert(member.key());
    // Twenty new ones for each of the 50 old members make 1000, enough to force the map to grow
    // under the walk. The old key in the name keeps them distinct, as in "new0old3".
    for (int i = 0; i < 20; ++i) {
      map.insert(Vek::make<Mortal>(Vek::format("new%d%s", i, member.key())));
    }
    // Erases the current member at every odd count, which is 25 of the 50.
    if (visited.size() % 2) map.erase(member.key());
  }
  for (int i = 0; i < oldMembers; ++i) EXPECT_EQ(visited.count(Vek::format("old%d", i)), 1u) << i;
}

}  // namespace
}  // namespace Testing
