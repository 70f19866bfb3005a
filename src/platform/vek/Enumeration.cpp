#include "platform/vek/Enumeration.h"

#include <algorithm>

#include "platform/vek/Exception.h"

namespace Vek {

String8 Enumeration::qualifiedName() const { return format("%s::%s", owner, name); }

String8 Enumeration::stringValue(std::uint32_t value) const {
  auto const found = std::ranges::find(enumerators, value, &Enumerator::value);
  if (found != enumerators.end()) return found->name;
  return format("%s(%d)", qualifiedName(), static_cast<std::int32_t>(value));
}

std::uint32_t Enumeration::instance(std::uint32_t value) const {
  if (std::ranges::count(enumerators, value, &Enumerator::value)) return value;
  throwRangeException(qualifiedName());
}

std::uint32_t Enumeration::instance(String8 const& text) const {
  for (auto const& enumerator : enumerators) {
    if (text.str() == enumerator.name) return enumerator.value;
  }
  throwRangeException(name);
}

}  // namespace Vek
