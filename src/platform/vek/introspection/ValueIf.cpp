/*
 * Gives the language's own types and the platform's names their descriptors. Each is made on the
 * first request, in a static of the function, and that same pointer is returned from then on, so
 * comparing descriptors by address works.
 */
#include "platform/vek/introspection/ValueIf.h"

namespace Vek {
namespace {

template <class Value>
constexpr char const* builtinName = nullptr;
template <>
constexpr char const* builtinName<bool> = "bool";
template <>
constexpr char const* builtinName<std::uint8_t> = "U8";
template <>
constexpr char const* builtinName<std::uint16_t> = "U16";
template <>
constexpr char const* builtinName<std::uint32_t> = "U32";
template <>
constexpr char const* builtinName<double> = "double";
template <>
constexpr char const* builtinName<String8> = "Vek::String";

}  // namespace

template <class Value>
VekType* Builtin<Value>::_fwkType() {
  if constexpr (std::is_same_v<Value, void*>) {
    static auto* const type = newType<VekType>("void", nullptr);
    return type;
  } else {
    return valueType<Value>(builtinName<Value>);
  }
}

// The body of _fwkType is defined only in this source, so a type for which typeOf falls through to
// Builtin must be listed here or it fails to link.
template struct Builtin<void*>;
template struct Builtin<bool>;
template struct Builtin<std::uint8_t>;
template struct Builtin<std::uint16_t>;
template struct Builtin<std::uint32_t>;
template struct Builtin<double>;
template struct Builtin<String8>;

VekType* Name::_fwkType() { return valueType<Name>("Vek::Name"); }

}  // namespace Vek
