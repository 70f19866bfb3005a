// The model's descriptors: what the registration files in them, and the interfaces that they make.
#include "introspection/Client.h"
#include "platform/vek/Dir.h"

namespace Testing {
namespace {

using namespace Bayward;
using testing::ElementsAre;
using Flags = Vek::VekAttr::AttrFlags;
using TypeDescriptor = IntrospectionTest;

// Keeps the order of the queue, which the tests below depend on.
std::vector<std::string> entriesOf(Vek::VekType const* type) {
  std::vector<std::string> entries;
  for (auto const& attr : type->attributeQ()) entries.push_back(attr->name().str());
  return entries;
}

TEST_F(TypeDescriptor, ASecondRegistrationAddsNothing) {
  auto const before = Vek::IntrospectionReactor::global()->announcements().size();
  // The fixture's constructor has registered the model already, so this is a repeat and must
  // announce nothing.
  registerModel();
  EXPECT_EQ(Vek::IntrospectionReactor::global()->announcements().size(), before);
}

TEST_F(TypeDescriptor, InheritedEntriesComeFirstAndAnOverrideReplacesItsCopy) {
  auto const* const type = SupePciePortResetter::_fwkType();
  auto const inherited = entriesOf(Vek::Entity::_fwkType());
  auto entries = entriesOf(type);
  EXPECT_EQ(std::ranges::count(entries, "doMountsComplete"), 1);
  // The first place after Entity's entries holds the override, and the count of 1 shows that the
  // copy from Mounter is gone. This must be read before the resize cuts it off.
  EXPECT_EQ(entries[inherited.size()], "doMountsComplete");
  entries.resize(inherited.size());
  EXPECT_EQ(entries, inherited);

  EXPECT_EQ(std::ranges::count(entriesOf(Root::_fwkType()), "doInit"), 1);
  EXPECT_FALSE(Root::_fwkType()->attrNode().attr("doInit")->definition().inherited);
  EXPECT_TRUE(type->definition().isEntity);
  EXPECT_FALSE(ZorlanCardSsoSm::_fwkType()->definition().isEntity);
  EXPECT_THAT(Statra::Mounter::_fwkType()->derivedTypeQ(), testing::Contains(type));
}

TEST_F(TypeDescriptor, ACollectionIsKeyedByItsOwnersNameEntry) {
  auto const& node = ConfigReactor::_fwkType()->attrNode();
  auto const& counts = node.attr("hardResetCount")->definition();
  EXPECT_EQ(counts.type, HardResetCount::_fwkType());
  // The key is described by the owner's own "name" entry, and its type and name are taken from
  // there.
  EXPECT_EQ(counts.keyAttr, node.attr("name"));
  EXPECT_EQ(counts.keyType, Vek::Name::_fwkType());
  EXPECT_EQ(counts.keyName, "name");
  EXPECT_EQ(counts.flags, (Flags{0x9a20103, 0x10000400}));
  // The key is the one argument needed to create a count, which is why a list of two is surplus.
  EXPECT_THAT(counts.parameterTypes, ElementsAre("Vek::Name"));
  EXPECT_FALSE(counts.collectionOption);
  EXPECT_TRUE(node.attr("pcieCardDriver")->definition().collectionOption);
}

TEST_F(TypeDescriptor, AnEnumerationsValuesCarryTheirNumbersWhateverTheirOrder) {
  auto const* const type = PcieCardDriver::_fwkType_EjectorHandleState();
  std::vector<Vek::AttributeId> ids;
  for (auto const& attr : type->attributeQ()) ids.push_back(attr->id());
  // The queue keeps the order of registration, while each id is the enumerator's number, so
  // neither may be derived from the other.
  EXPECT_THAT(ids, ElementsAre(2, 0, 1));
  EXPECT_TRUE(type->definition().isEnumType);
  EXPECT_EQ(type->definition().valAttr->name(), "value");
}

TEST_F(TypeDescriptor, AnEnumerationIsMadeFromAValueOrItsName) {
  auto const* const type = PcieCardDriver::_fwkType_DriverState();
  // The cast selects the overload for a pointer to a value; a bare null could also mean a text.
  EXPECT_EQ(type->genericIf(static_cast<void const*>(nullptr), false)->strRep(), "'unknown'");
  // 7 is no registered value, so the text gives the type and the number instead of a name.
  EXPECT_EQ(wrap(PcieCardDriver::EjectorHandleState{7})->strRep(),
            "'PcieCardDriver::EjectorHandleState(7)'");
  // Names are case sensitive, and nothing may follow them: "bringUp" fills columns 0 to 6, so the
  // junk starts at 7.
  EXPECT_EQ(refusalOf([&] { type->genericIf("bringup", false); }), "range: DriverState");
  EXPECT_EQ(refusalOf([&] { type->genericIf("bringUp x", false); }),
            "range: junk at column 7 deserializing bringUp x");

  auto const state = type->genericIf("'bringUp'", asConst);
  EXPECT_TRUE(state->clone()->isConst());
  // Unlike a write to an object's attribute, this is not refused on a const interface. It returns
  // a mutable copy, and both copy and original still read bringUp.
  auto const copy = set(state, "value", wrap(DriverState::hardReset));
  EXPECT_FALSE(copy->isConst());
  EXPECT_EQ(as<DriverState>(copy), DriverState::bringUp);
  EXPECT_EQ(as<DriverState>(state), DriverState::bringUp);
  EXPECT_EQ(refusalOf([&] { get(state, "unknown"); }), "unknown: DriverState");
}

TEST_F(TypeDescriptor, AnObjectPassesForItsOwnTypeAndItsBasesOnly) {
  powerOn();
  for (auto const* type :
       {Root::_fwkType(), AgentBase::CAgent::_fwkType(), Statra::Mounter::_fwkType(),
        Vek::Entity::_fwkType(), Vek::PtrInterface::_fwkType()}) {
    EXPECT_EQ(wrap(root())->voidPtrIs(type), root().get()) << type->name();
  }
  EXPECT_EQ(wrap(driver())->voidPtrIs(Vek::PtrInterface::_fwkType()), driver().get());
  // A card driver is a PtrInterface but no Entity, so asking for the wrong base raises an error
  // and does not return null.
  EXPECT_EQ(refusalOf([&] { wrap(driver())->voidPtrIs(Vek::Entity::_fwkType()); }),
            "type: PcieCardDriver");
}

TEST_F(TypeDescriptor, AnEntityIsFoundByItsTextForm) {
  auto const* const type = Root::_fwkType();
  auto const form = wrap(root())->strRep();
  EXPECT_EQ(as<Root*>(type->genericIf(form, false)), root().get());
  // A well-formed path that leads nowhere gives null, whereas malformed text raises an error.
  EXPECT_EQ(as<Root*>(type->genericIf("/ZorlanCard/nothing", false)), nullptr);
  // The form is '/ZorlanCard' with its quotes, 13 characters long, so the added x stands at column
  // 13.
  EXPECT_EQ(refusalOf([&] { type->genericIf(form + "x", false); }),
            "range: junk at column 13 deserializing '/ZorlanCard'x");
  // The path is found, but the object there is a Root, so the failure is one of conversion and not
  // of lookup.
  EXPECT_EQ(refusalOf([&] { HardResetCount::_fwkType()->genericIf(form, false); }),
            "conversion: cannot convert Root to HardResetCount");
}

TEST_F(TypeDescriptor, AnInterfaceOverAnObjectOfAnotherClassIsOverNone) {
  // The mismatch is not reported here: the interface is made over null, and the first use of it
  // raises the error.
  auto const none = ConfigReactor::_fwkType()->genericIf_(root().get(), false);
  EXPECT_EQ(refusalOf([&] { get(none, "config"); }), "range: null ValidPtr");
}

TEST_F(TypeDescriptor, ARootIsBuiltFromAListOrAName) {
  auto const build = [](If const& args) {
    return Root::_fwkType()->genericIf(args.get(), asConst);
  };
  // Even a single argument must come in a list, and the list must hold exactly the name.
  EXPECT_EQ(refusalOf([&] { build(name("Spare")); }), "type: Vek::GenericIf::List_");
  EXPECT_EQ(refusalOf([&] { build(list()); }), "type: name");
  EXPECT_EQ(refusalOf([&] { build(list({name("Spare"), nullptr})); }), "surplus: Root");

  auto const spare = build(list({name("Spare")}));
  // A newly built root is mutable although a const interface was asked for.
  EXPECT_FALSE(spare->isConst());
  EXPECT_EQ(as<Root*>(spare)->name(), "Spare");
  EXPECT_FALSE(get(spare, "zorlanCardSsoSm"));
  EXPECT_TRUE(Vek::dynamicCast<Root>(Root::_fwkType()->newEntity("Spare", Vek::Dir::root())));
}

TEST_F(TypeDescriptor, AnEntityNamesItsOwnAttributesAndThoseOfItsBases) {
  EXPECT_EQ(root()->attributeString(516), "ssoAgentName");
  EXPECT_EQ(root()->attributeString(399), "cellId");
  // An id that no class in the chain knows gives a substitute text with its number and raises no
  // error.
  EXPECT_EQ(root()->attributeString(524), "attribute 524");
}

}  // namespace
}  // namespace Testing
