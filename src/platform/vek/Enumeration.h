// The text forms of enumerations. Each has one table of names, which a function
// `enumeration(E)` in its own namespace returns; that namespace also says
// `using Vek::operator<<`.
#pragma once

#include <cstdint>
#include <ostream>
#include <span>

#include "platform/vek/String.h"

namespace Vek {

template <class Value>
class ValueIf;

struct Enumerator {
  template <class E>
  constexpr Enumerator(E enumerator, char const* text)
      : value(static_cast<std::uint32_t>(enumerator)), name(text) {}

  std::uint32_t value;
  char const* name;
};

struct Enumeration {
  char const* owner;
  char const* name;
  std::span<Enumerator const> enumerators;

  String8 qualifiedName() const;
  String8 stringValue(std::uint32_t value) const;

  // Both raise the range exception for what is not in the table.
  std::uint32_t instance(std::uint32_t value) const;
  std::uint32_t instance(String8 const& text) const;
};

template <class E>
concept NamedEnum = std::is_enum_v<E> && requires(E value) {
  { enumeration(value) } -> std::same_as<Enumeration>;
};

template <NamedEnum E, class NumberOrName>
E enumInstance(NumberOrName const& key) {
  return static_cast<E>(enumeration(E{}).instance(key));
}

template <NamedEnum E>
String8 stringValue(E value) {
  return enumeration(value).stringValue(static_cast<std::uint32_t>(value));
}

template <NamedEnum E>
String8 valueToStrep(E const& value) {
  return "'" + stringValue(value) + "'";
}

template <NamedEnum E>
std::ostream& operator<<(std::ostream& out, E const& value) {
  return out << stringValue(value);
}

template <NamedEnum E>
E sequenceToValue(String8::IteratorConst& position, String8::IteratorConst const& end, E*) {
  return enumInstance<E>(sequenceToValue(position, end, static_cast<String8*>(nullptr)));
}

}  // namespace Vek
