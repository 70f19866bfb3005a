// The model that introspection's clients and stored attribute logs rely on, written out by hand:
// each type that loading the library registers, with every entry of its own in the order of
// registration. It is kept apart from the library's descriptions on purpose, so that a change
// there, however small, shows as a difference here.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/vek/Notifiee.h"

namespace Testing::Registered {

// What an entry is to the model, which fixes how the registration makes it.
enum class Kind {
  argument,
  stored,
  computed,
  constant,
  key,
  method,
  child,
  collection,
  // A collection that builds its members from the arguments that it lists.
  instantiating,
  enumerator,
};

enum class Marker { none, entity, enumeration };

// The type of an entry, and for a collection the type of its keys first.
struct Type {
  Type(char const* value) : value(value) {}
  Type(char const* key, char const* value) : key(key), value(value) {}

  std::string_view key;
  std::string_view value;
};

// Parameters and constructor arguments are written "name: type name, name: type name".
struct Entry {
  Vek::AttributeId id;
  std::string_view name;
  Type type;
  Kind kind;
  std::uint32_t firstFlags;
  std::uint32_t secondFlags;
  unsigned introspection;
  // Of a method; of a child or a collection, what its members are built from.
  std::string_view parameters = {};
  // Only the configuration reactor's counters clear it.
  bool collectionOption = true;
};

struct TypeRow {
  std::string_view name;
  // The scopes that are open when the type is announced, outermost first, between slashes.
  std::string_view scope;
  std::string_view base;
  Marker marker;
  std::string_view constructorArguments;
  std::span<Entry const> entries;
  // A type announced inside another type's scope comes just before this entry of that type.
  std::string_view before = {};
};

// In the order in which the types are announced.
extern std::vector<TypeRow> const model;

}  // namespace Testing::Registered
