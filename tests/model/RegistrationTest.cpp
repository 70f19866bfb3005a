// That loading the library with introspection on announces exactly the model of RegisteredModel.h:
// every namespace, type and entry, in order, column by column. Loading registers once in a process,
// so the comparison runs in a child of its own, which describes the first difference it finds on
// its standard error.
#include <dlfcn.h>

#include <algorithm>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <sstream>

#include "model/RegisteredModel.h"
#include "platform/hardware/PciDevice.h"
#include "platform/vek/introspection/IntrospectionReactor.h"
#include "sim/Chassis.h"

namespace Testing {
namespace {

using Announced = Vek::IntrospectionReactor::Announcement;
using Registered::Entry;
using Registered::Kind;
using Registered::Marker;
using Registered::TypeRow;

// Value types stay out of the type tree, so the model's are looked up here.
Vek::VekType* descriptorNamed(std::string_view name) {
  // The map holds the functions and not their results, so a descriptor is fetched when its name is
  // looked up, not when the map is first built.
  static std::map<std::string_view, Vek::VekType* (*)()> const valueTypes{
      {"Vek::Builtin<bool>", Vek::Builtin<bool>::_fwkType},
      {"Vek::Builtin<unsigned char>", Vek::Builtin<unsigned char>::_fwkType},
      {"Vek::Builtin<unsigned int>", Vek::Builtin<unsigned int>::_fwkType},
      {"Vek::Builtin<double>", Vek::Builtin<double>::_fwkType},
      {"Vek::Builtin<Vek::String8>", Vek::Builtin<Vek::String8>::_fwkType},
      {"Vek::Builtin<void*>", Vek::Builtin<void*>::_fwkType},
      {"Vek::Name", Vek::Name::_fwkType},
      {"Hardware::PciDeviceAddr", Hardware::PciDeviceAddr::_fwkType},
  };
  // An empty name means that there is no type. The null pointer then equals a registered base,
  // type or key type that is null as well.
  if (name.empty()) return nullptr;
  auto const value = valueTypes.find(name);
  // A name outside the map is looked up in the type tree, which needs the library to have
  // registered its types first. Callers check the result for null before they use it.
  return value == valueTypes.end() ? Vek::VekType::typeNode(std::string(name)) : value->second();
}

// Without a colon, rfind gives npos, and npos + 1 wraps to 0, so the whole name comes back.
// "Hardware::PciDeviceAddr" gives "PciDeviceAddr".
std::string_view lastName(std::string_view fullName) {
  return fullName.substr(fullName.rfind(':') + 1);
}

// Splits a path at its slashes: "A/B" gives "A" and "B".
std::vector<std::string> scopesOf(std::string_view path) {
  std::vector<std::string> scopes;
  // The bound is inclusive, so an empty path still gives one empty scope. After the last part, end
  // is the path's size and start becomes one more, which ends the loop.
  for (std::size_t start = 0; start <= path.size();) {
    auto const end = std::min(path.find('/', start), path.size());
    scopes.emplace_back(path.substr(start, end - start));
    start = end + 1;
  }
  return scopes;
}

// Scope "A/B" and name "N::T" give "A/B/T". A type announced inside T has this path at the start
// of its own scope, which is what enclosing() looks for.
std::string pathOf(TypeRow const& type) {
  return std::string(type.scope) + '/' + std::string(lastName(type.name));
}

// Part turns an element into something that a std::string can be made from; std::identity serves
// where the elements are strings already.
template <class Each, class Part>
std::string joined(std::vector<Each> const& all, Part part) {
  std::string text;
  for (auto const& each : all) text += (text.empty() ? "" : ", ") + std::string(part(each));
  return text;
}

std::string joined(std::vector<Vek::Name> const& names) {
  return joined(names, [](Vek::Name const& name) { return name.str(); });
}

// In the table's form, "name: type name, ...".
std::string parameters(std::vector<Vek::Name> const& names, std::vector<Vek::Name> const& types) {
  std::string text;
  // Goes on to the end of the longer list and puts "?" for what the shorter one lacks, so lists of
  // unequal length show up as a difference: names a, b with the single type T give "a: T, b: ?".
  for (std::size_t i = 0; i < std::max(names.size(), types.size()); ++i) {
    text += text.empty() ? "" : ", ";
    text += (i < names.size() ? names[i].str() : "?") + ": " +
            (i < types.size() ? types[i].str() : "?");
  }
  return text;
}

// A nonzero value gets its base, as 26 gives "0x1a", while zero stays a plain "0". Both sides of a
// comparison pass through here, so they agree on the form.
std::string hex(unsigned value) {
  std::ostringstream text;
  text << std::hex << std::showbase << value;
  return text.str();
}

char const* yes(bool on) { return on ? "yes" : "no"; }

std::string nameOf(Vek::VekType const* type) { return type ? type->name().str() : "none"; }

std::string nameOf(Vek::VekAttr const* attr) { return attr ? attr->name().str() : "none"; }

char const* kindName(Announced::Kind kind) {
  // There is no default case, so a compiler that checks switches over enumerations can point out a
  // kind added later. The "?" below is for a value outside the enumerators.
  switch (kind) {
    case Announced::Kind::nameSpace: return "namespace";
    case Announced::Kind::type: return "type";
    case Announced::Kind::definedAttr: return "defined entry";
    case Announced::Kind::builtAttr: return "built entry";
  }
  return "?";
}

// What the registration does with what a row says.
bool isBuilt(Entry const& entry) {
  switch (entry.kind) {
    case Kind::child:
    case Kind::collection:
    case Kind::instantiating: return true;
    // A method counts as built once its row lists parameters; one without any is expected as a
    // defined entry.
    case Kind::method: return !entry.parameters.empty();
    default: return false;
  }
}

bool isCollection(Entry const& entry) {
  return entry.kind == Kind::collection || entry.kind == Kind::instantiating;
}

// The type inside whose scope another is announced: the one whose path is the longest that leads
// to it.
TypeRow const* enclosing(TypeRow const& type) {
  // Stays null for a type that lies in no other. Such types are the ones from which the
  // constructor of Tabled starts.
  TypeRow const* found = nullptr;
  for (auto const& other : Registered::model) {
    auto const path = pathOf(other);
    // The added slash keeps a mere common beginning from matching: scope "A/Box" is not inside
    // path "A/B", but "A/B/C" is.
    auto const inside = type.scope == path || type.scope.starts_with(path + '/');
    // With types nested several deep, more than one path matches, and the longest belongs to the
    // innermost type.
    if (inside && (!found || path.size() > pathOf(*found).size())) found = &other;
  }
  return found;
}

// One announcement as the table has it.
struct Expected {
  // Says in words which announcement this is; a reported difference opens with it.
  std::string where;
  Announced::Kind kind;
  std::string name;
  // The scopes around what is announced. For an entry they end with its owner's own name, for a
  // namespace they are those already open.
  std::vector<std::string> scopes;
  // The type announced, or the owner of the entry.
  TypeRow const* type = nullptr;
  // Of an entry: its row, or else the base's entry that it copies.
  Entry const* row = nullptr;
  // Points into the base's descriptor and isn't owned. At most one of row and original is set, and
  // difference() chooses its comparison by which one it is.
  Vek::VekAttr const* original = nullptr;
};

// Flattens the model into the sequence in which it should be announced. The constructor walks the
// outermost types, and expectType() descends from each into the types nested in it. It has to be
// made after the library is loaded, because the copies of a base's entries are read from the
// registered descriptor of that base.
class Tabled {
 public:
  // Every namespace that a type's scope path opens anew comes before the type.
  Tabled() {
    std::vector<std::string> open;
    for (auto const& type : Registered::model) {
      // A nested type is left to expectType(), which places it among the entries of the type
      // around it. Taking it here too would announce it twice.
      if (enclosing(type)) continue;
      expectType(type, open);
      // The next type adds just the namespaces that go beyond these.
      open = scopesOf(type.scope);
    }
  }

  std::vector<Expected> const& announcements() const { return announcements_; }
  // Those that the table's order never comes to.
  std::vector<std::string_view> unreached() const {
    std::vector<std::string_view> names;
    for (auto const& type : Registered::model) {
      if (!reached_.contains(&type)) names.push_back(type.name);
    }
    return names;
  }

 private:
  // Takes `open` by value, because it grows here while the caller's list must stay as it was for
  // the next nested type.
  void expectType(TypeRow const& type, std::vector<std::string> open) {
    auto const scopes = scopesOf(type.scope);
    // Skips as many scopes as are open. With "A" open, a type in "A/B/C" brings namespace B inside
    // A, then C inside A and B. The minimum matters when more scopes are open than this type has,
    // since a subspan may not start beyond the end.
    for (auto const& scope : std::span(scopes).subspan(std::min(open.size(), scopes.size()))) {
      announcements_.push_back({"namespace " + scope, Announced::Kind::nameSpace, scope, open});
      open.push_back(scope);
    }
    // Rows are told apart by address, so the code refers to the elements of Registered::model and
    // doesn't copy them.
    reached_.insert(&type);
    announcements_.push_back({"type " + std::string(type.name), Announced::Kind::type,
                              std::string(lastName(type.name)), scopes, &type});

    // Entries and nested types are announced one scope further in than the type itself: for T in
    // "A/B" that is A, B, T.
    auto inner = scopes;
    inner.emplace_back(lastName(type.name));
    // The base's entries come first, in the base's own order, and are expected as built whatever
    // their kind was there. A row without a base gets a null pointer here and so no copies.
    if (auto const* const base = descriptorNamed(type.base)) {
      for (auto const& original : base->attributeQ()) {
        auto const& name = original->name().str();
        announcements_.push_back(
            {std::string(type.name) + "'s copy of " + nameOf(base) + "'s entry '" + name + "'",
             Announced::Kind::builtAttr, name, inner, &type, nullptr, original.get()});
      }
    }
    for (auto const& entry : type.entries) {
      // A nested type comes just before the entry that its row names, and with it, by recursion,
      // all that is expected inside it. Several types that name the same entry keep the order of
      // the model.
      for (auto const& nested : Registered::model) {
        if (enclosing(nested) == &type && nested.before == entry.name) expectType(nested, inner);
      }
      auto const kind = isBuilt(entry) ? Announced::Kind::builtAttr : Announced::Kind::definedAttr;
      // The distance from the first entry, counted from 1, so the third entry is reported as row
      // 3.
      auto const row = std::to_string(&entry - type.entries.data() + 1);
      announcements_.push_back({std::string(type.name) + "'s entry '" + std::string(entry.name) +
                                    "' (row " + row + " of its table)",
                                kind, std::string(entry.name), inner, &type, &entry});
    }
  }

  std::vector<Expected> announcements_;
  // Filled as types are placed; unreached() reports the rows of the model that aren't in it.
  std::set<TypeRow const*> reached_;
};

// Keeps the first column in which an announcement differs from the table.
class Comparison {
 public:
  explicit Comparison(std::string where) : where_(std::move(where)) {}

  std::optional<std::string> const& difference() const { return difference_; }

  void column(char const* column, std::string const& tabled, std::string const& registered) {
    if (tabled != registered) differs(column, tabled, registered);
  }

  // A tabled type is its name, or for a copy the base's descriptor.
  void type(char const* column, std::string_view tabled, Vek::VekType const* registered) {
    // Compares descriptors by identity, not by their names. An empty tabled name asks for a null
    // pointer on the registered side.
    if (descriptorNamed(tabled) != registered) {
      differs(column, tabled.empty() ? "none" : std::string(tabled), nameOf(registered));
    }
  }
  void type(char const* column, Vek::VekType const* tabled, Vek::VekType const* registered) {
    if (tabled != registered) differs(column, nameOf(tabled), nameOf(registered));
  }

  // The very same entry object is asked for; another entry of equal name still differs, though
  // both sides of the message then read alike.
  void entry(char const* column, Vek::VekAttr const* tabled, Vek::VekAttr const* registered) {
    if (tabled != registered) differs(column, nameOf(tabled), nameOf(registered));
  }

 private:
  void differs(char const* column, std::string const& tabled, std::string const& registered) {
    // Later differences are dropped, so the order of the calls decides which column is reported.
    if (difference_) return;
    difference_ =
        where_ + ", " + column + ": tabled \"" + tabled + "\", registered \"" + registered + '"';
  }

  std::string where_;
  std::optional<std::string> difference_;
};

void compareType(Comparison& comparison, TypeRow const& row) {
  auto const* const type = descriptorNamed(row.name);
  // Without a descriptor there is nothing to read the other columns from. The row's name against
  // "none" records that as the difference.
  if (!type) return comparison.column("descriptor", std::string(row.name), "none");
  auto const& registered = type->definition();
  comparison.type("base", row.base, type->base());
  comparison.column("entity", yes(row.marker == Marker::entity), yes(registered.isEntity));
  // An enumeration is the one marker for which a value type is expected, so this column and the
  // next follow from the same test.
  comparison.column("value", yes(row.marker == Marker::enumeration), yes(registered.isValue));
  comparison.column("enumeration", yes(row.marker == Marker::enumeration),
                    yes(registered.isEnumType));
  // The table has no column for this; it is asked of each type alike.
  comparison.column("generic interface", yes(true), yes(registered.hasGenericIfSupport));
  // Names and types are joined into one text in the form that the table uses, so a changed order
  // counts as a difference as well.
  comparison.column("constructor arguments", std::string(row.constructorArguments),
                    parameters(registered.constructorArgNames, registered.constructorArgTypes));
}

void compareEntry(Comparison& comparison, Entry const& row, TypeRow const& owner,
                  Vek::VekAttr::Definition const& registered) {
  comparison.column("id", std::to_string(row.id), std::to_string(registered.id));
  comparison.type("type", row.type.value, registered.type);
  comparison.type("key type", row.type.key, registered.keyType);
  comparison.column("first flag word", hex(row.firstFlags), hex(registered.flags.first));
  comparison.column("second flag word", hex(row.secondFlags), hex(registered.flags.second));
  comparison.column("introspection", hex(row.introspection),
                    hex(static_cast<unsigned>(registered.introspection)));
  comparison.column("parameters", std::string(row.parameters),
                    parameters(registered.parameterNames, registered.parameterTypes));

  auto const* const ownerType = descriptorNamed(owner.name);
  if (!ownerType) return comparison.column("owner", std::string(owner.name), "none");
  // A collection is keyed by its owner's entry "name". Other kinds must have neither a key entry
  // nor a key name, hence the null pointer here and the empty text below.
  auto const* const ownName = isCollection(row) ? ownerType->attrNode().attr("name") : nullptr;
  comparison.column("key name", isCollection(row) ? "name" : "", registered.keyName.str());
  comparison.entry("key entry", ownName, registered.keyAttr);
  comparison.column("collection option", yes(row.collectionOption),
                    yes(registered.collectionOption));
  // An entry with a row of its own is declared by its owner, so it must not be marked inherited.
  // compareCopy() asks for the opposite.
  comparison.column("inherited", yes(false), yes(registered.inherited));
  auto const& arguments = ownerType->definition().constructorArgNames;
  // Checked in both directions: an argument's name has to be among the owner's constructor
  // arguments, and an entry of another kind must not be there.
  comparison.column("among the constructor arguments", yes(row.kind == Kind::argument),
                    yes(std::ranges::count(arguments, registered.name) > 0));
}

// A copy has no row, so the base's own definition takes the table's place. All columns must equal
// it but "inherited", which has to be set on the copy whatever the original says.
void compareCopy(Comparison& comparison, Vek::VekAttr::Definition const& original,
                 Vek::VekAttr::Definition const& registered) {
  comparison.column("id", std::to_string(original.id), std::to_string(registered.id));
  comparison.type("type", original.type, registered.type);
  comparison.type("key type", original.keyType, registered.keyType);
  comparison.column("first flag word", hex(original.flags.first), hex(registered.flags.first));
  comparison.column("second flag word", hex(original.flags.second), hex(registered.flags.second));
  comparison.column("introspection", hex(static_cast<unsigned>(original.introspection)),
                    hex(static_cast<unsigned>(registered.introspection)));
  comparison.column("parameters", parameters(original.parameterNames, original.parameterTypes),
                    parameters(registered.parameterNames, registered.parameterTypes));
  comparison.column("key name", original.keyName.str(), registered.keyName.str());
  comparison.entry("key entry", original.keyAttr, registered.keyAttr);
  comparison.column("collection option", yes(original.collectionOption),
                    yes(registered.collectionOption));
  comparison.column("inherited", yes(true), yes(registered.inherited));
}

std::optional<std::string> difference(Expected const& tabled, Announced const& registered) {
  Comparison comparison(tabled.where);
  comparison.column("made as", kindName(tabled.kind), kindName(registered.kind));
  comparison.column("scopes", joined(tabled.scopes, std::identity()), joined(registered.scopes));
  comparison.column("name", tabled.name, registered.name.str());
  // Stops here if the two aren't even the same kind of thing. Past this point the kinds agree, so
  // registered.attr is read just where an entry was announced. A namespace has nothing more to
  // compare.
  if (comparison.difference()) return comparison.difference();

  if (tabled.kind == Announced::Kind::type) {
    compareType(comparison, *tabled.type);
  } else if (tabled.row) {
    compareEntry(comparison, *tabled.row, *tabled.type, registered.attr->definition());
  } else if (tabled.original) {
    compareCopy(comparison, tabled.original->definition(), registered.attr->definition());
  }
  return comparison.difference();
}

// The first announcement that differs from the table; else what the table holds.
std::string compareWithTable() {
  Tabled const tabled;
  // Reported before any comparison, as a type missing from the expected sequence would otherwise
  // show up as a puzzling difference somewhere else.
  if (auto const unreached = tabled.unreached(); !unreached.empty()) {
    return "the table places " + joined(unreached, std::identity()) +
           " before no entry of the type around it\n";
  }
  auto const& registered = Vek::IntrospectionReactor::global()->announcements();
  auto const& expected = tabled.announcements();
  // Runs to the end of the longer list, and the two checks below come before either list is
  // indexed. With 5 expected and 4 registered, i = 4 reports what is missing.
  for (std::size_t i = 0; i < std::max(expected.size(), registered.size()); ++i) {
    auto const place = "announcement " + std::to_string(i) + ": ";
    if (i == registered.size()) return place + "nothing registered for " + expected[i].where + '\n';
    if (i == expected.size()) {
      return place + "registered " + kindName(registered[i].kind) + " '" +
             registered[i].name.str() + "', which is not tabled\n";
    }
    if (auto const found = difference(expected[i], registered[i])) return place + *found + '\n';
  }

  std::map<Announced::Kind, int> ownEntries;
  for (auto const& announced : expected) {
    // Copies from a base have no row and aren't counted, so the totals speak of the model's own
    // entries.
    if (announced.row) ++ownEntries[announced.kind];
  }
  return std::to_string(Registered::model.size()) + " types, " +
         std::to_string(ownEntries[Announced::Kind::definedAttr]) + " entries defined and " +
         std::to_string(ownEntries[Announced::Kind::builtAttr]) + " built, as tabled\n";
}

void loadAndCompare() {
  // Must come before dlopen(), because the types are announced while the library loads.
  Vek::IntrospectionReactor::global()->activeIs(true);
  // The library is looked for in a "lib" directory beside the program's own: a program in /x/tests
  // finds it in /x/lib.
  auto const path = Sim::programDirectory().parent_path() / "lib/libbayward.so";
  // RTLD_NOW resolves the functions at once, so an undefined one fails here with a message instead
  // of at its first call. The handle is dropped, and the library stays loaded until the process
  // ends.
  if (!dlopen(path.c_str(), RTLD_NOW)) {
    std::cerr << dlerror() << '\n';
    return;
  }
  std::cerr << compareWithTable();
}

TEST(Registration, AnnouncesEveryTypeAndEntryAsTabled) {
  // In this style the child runs the test program afresh instead of going on from a fork, so
  // nothing that earlier tests loaded or registered is there.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child exits with success even after a difference or a failed load, so the verdict lies in
  // the text, which must match as a whole. The totals have to be changed along with the table.
  EXPECT_EXIT((loadAndCompare(), std::exit(EXIT_SUCCESS)), testing::ExitedWithCode(EXIT_SUCCESS),
              testing::Eq("11 types, 204 entries defined and 39 built, as tabled\n"));
}

}  // namespace
}  // namespace Testing
