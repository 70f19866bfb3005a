// The form in which each class of the model is described: one row per entry. The registration and
// the generic interface both read these rows, so a name and its id cannot drift apart.
#pragma once

#include <optional>
#include <span>

#include "platform/vek/Enumeration.h"
#include "platform/vek/introspection/Attribute.h"

namespace Bayward {

using Vek::Parameter;

// What the framework is told of a kind of entry. It passes the words on to its clients.
struct EntryFlags {
  Vek::VekAttr::AttrFlags words;
  Vek::VekAttr::VekAttrIntrospectionFlags introspection;
};

namespace Flags {

using enum Vek::VekAttr::VekAttrIntrospectionFlags;

inline constexpr EntryFlags valueArgument{{0x220109, 0x40000400}, holdsValue};
inline constexpr EntryFlags referenceArgument{{0x8220109, 0x40000400}, holdsValue};
inline constexpr EntryFlags watchedArgument{{0x8220109, 0x400}, holdsValue};
inline constexpr EntryFlags ownerArgument{{0x18220109, 0x40000400}, holdsValue};
inline constexpr EntryFlags activityArgument{{0x820210f, 0x400}, holdsValue};
inline constexpr EntryFlags noActivity{{0x8200001, 0x400}, none};
inline constexpr EntryFlags noFpgaActivity{{0x8000001, 0x400}, none};

inline constexpr EntryFlags storedValue{{0x220103, 0x400}, holdsValue};
inline constexpr EntryFlags loggedValue{{0x220143, 0x1000400}, holdsValue};
inline constexpr EntryFlags reference{{0x8220103, 0x400}, holdsValue};
inline constexpr EntryFlags unlistedReference{reference.words, none};
inline constexpr EntryFlags computed{{0x220001, 0x400}, none};
inline constexpr EntryFlags constant{{0x220001, 0x40000410}, none};
inline constexpr EntryFlags key{{0x200001, 0x400}, none};
inline constexpr EntryFlags enumerator{{0x20001, 0x40200400}, none};

inline constexpr EntryFlags ownMethod{{0x20001, 0x400}, method};
inline constexpr EntryFlags helperMethod{{0x20000, 0x400}, method};
inline constexpr EntryFlags baseMethod{{0x22001, 0x400}, method};
inline constexpr EntryFlags frameworkHook{{0x1, 0x400}, method};

inline constexpr EntryFlags child{{0x8220103, 0x10000400}, holdsValue};
inline constexpr EntryFlags references{{0x9a20103, 0x400}, collection};
inline constexpr EntryFlags members{{0x9a20103, 0x10000400}, collection};

}  // namespace Flags

struct Row {
  // Asking for a descriptor can start a registration, so it is left to the moment of use.
  using TypeAccessor = Vek::VekType* (*)();

  Vek::AttributeId id;
  char const* name;
  TypeAccessor type;
  EntryFlags flags;
  std::vector<Parameter> parameters = {};
  // Absent for an entry that the class only announces.
  std::optional<Vek::Attribute> attribute = std::nullopt;
  // Set for a row that stands for a whole enumeration.
  std::span<Vek::Enumerator const> enumerators = {};
  bool collectionOption = true;
};

class Description {
 public:
  using Id = Vek::AttributeId;

  std::vector<Parameter> const& constructorArguments() const { return constructorArguments_; }
  std::vector<Row> const& rows() const { return rows_; }

  void takes(Parameter const& argument) { constructorArguments_.push_back(argument); }
  void takes(std::span<Parameter const> arguments);

  // A constructor argument that can be read back.
  template <class Get>
  void argument(Id id, char const* name, Get get,
                EntryFlags const& flags = isReference<Get> ? Flags::referenceArgument
                                                           : Flags::valueArgument) {
    add(name, resultType<Get>, flags, Vek::readOnlyAttribute(id, name, get));
  }

  template <class Get>
  void computed(Id id, char const* name, Get get) {
    add(name, resultType<Get>, Flags::computed, Vek::readOnlyAttribute(id, name, get));
  }

  template <class Value>
  void constant(Id id, char const* name, Value const& value) {
    add(name, Vek::typeOf<Value>, Flags::constant, Vek::constantAttribute(id, name, value));
  }

  // A value or a reference that can be written.
  template <class Get, class Set>
  void stored(Id id, char const* name, Get get, Set set,
              EntryFlags const& flags = isReference<Get> ? Flags::reference : Flags::storedValue) {
    add(name, resultType<Get>, flags, Vek::storedAttribute(id, name, get, set));
  }

  // Each takes the method and then its parameters. They differ only in their flags.
  void method(Id id, char const* name, auto... rest) {
    addMethod(id, name, Flags::ownMethod, rest...);
  }
  void helperMethod(Id id, char const* name, auto... rest) {
    addMethod(id, name, Flags::helperMethod, rest...);
  }
  void baseMethod(Id id, char const* name, auto... rest) {
    addMethod(id, name, Flags::baseMethod, rest...);
  }

  template <class Get, class Create, class Del, std::size_t count>
  void child(Id id, char const* name, Get get, Create create, Del del,
             Vek::Parameters<count> const& parameters) {
    add(name, resultType<Get>, Flags::child,
        Vek::childAttribute(id, name, get, create, del, parameters), parameters);
  }

  // A collection of objects that others own.
  template <class Map, class Set, class Del>
  void references(Id id, char const* name, Map map, Set set, Del del) {
    add(name, resultType<Del>, Flags::references,
        Vek::collectionAttribute(id, name, map, Vek::Operations::withValue(set), del));
  }

  // A collection of objects that the class builds.
  template <class Map, class Create, class Del, std::size_t count>
  Row& members(Id id, char const* name, Map map, Create create, Del del,
               Vek::Parameters<count> const& parameters) {
    auto set = Vek::Operations::withArguments(create, parameters, &Vek::Attribute::Request::value);
    return add(name, resultType<Del>, Flags::members,
               Vek::collectionAttribute(id, name, map, std::move(set), del), parameters);
  }

  template <Vek::NamedEnum E>
  void nestedEnumeration() {
    static_assert(sizeof(E) == sizeof(Vek::Enumerator::value));
    auto const table = enumeration(E{});
    announced(Vek::noAttribute, table.name, Vek::typeOf<E>, Flags::enumerator).enumerators =
        table.enumerators;
  }

  // Entries that the generic interface leaves to its base. Those that follow the framework's
  // conventions have no id.
  Row& announced(Id id, char const* name, Row::TypeAccessor type, EntryFlags const& flags);
  void activity(EntryFlags const& flags);
  void key();
  void reactorSwitches();

 private:
  template <class Function>
  static constexpr Row::TypeAccessor resultType = Vek::typeOf<Vek::ResultOf<Function>>;
  template <class Function>
  static constexpr bool isReference = Vek::ObjectPointer<Vek::ResultOf<Function>>;

  template <class Method, std::same_as<Parameter>... Each>
  void addMethod(Id id, char const* name, EntryFlags const& flags, Method method, Each... each) {
    Vek::Parameters<sizeof...(each)> const parameters{each...};
    add(name, resultType<Method>, flags, Vek::methodAttribute(id, name, method, parameters),
        parameters);
  }

  Row& add(char const* name, Row::TypeAccessor type, EntryFlags const& flags,
           Vek::Attribute attribute, std::span<Parameter const> parameters = {});

  std::vector<Parameter> constructorArguments_;
  std::vector<Row> rows_;
};

// Of a handler's two forms, the one that takes a key.
template <class T>
constexpr auto keyed(void (T::*handler)(Vek::String8 const&)) {
  return handler;
}

template <class T>
struct Of {};

template <class T>
Description descriptionOf() {
  Description model;
  describe(model, Of<T>{});
  return model;
}

}  // namespace Bayward
