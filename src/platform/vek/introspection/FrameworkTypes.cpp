// The descriptors of the framework's two bases, and those of the platform's plain classes.
#include <cxxabi.h>

#include <cstdlib>

#include "platform/vek/introspection/ObjectIf.h"

namespace Vek {

// The demangler allocates its result with malloc, so free must release it. If it fails it returns
// null, and the raw type name is used instead.
Name fullNameOf(std::type_info const& cppType) {
  std::unique_ptr<char, decltype(&std::free)> const name(
      abi::__cxa_demangle(cppType.name(), nullptr, nullptr, nullptr), &std::free);
  return name ? name.get() : cppType.name();
}

VekType* PtrInterface::_fwkType() {
  static auto* const type = newType<ObjectType>("Vek::PtrInterface", nullptr);
  return type;
}

VekType* Entity::_fwkType() {
  static VekType* type = nullptr;
  if (type) return type;

  // The builder's constructor sets `type` before any entry is added, so a call that comes back
  // here meanwhile gets this descriptor instead of building a second one.
  BaseTypeBuilder entries(type, "Vek::Entity", nullptr);
  entries.readOnly(130, "name", &Entity::name);
  entries.readOnly(131, "fullName", &Entity::fullName);
  entries.readOnly(132, "parent", &Entity::parent);
  entries.readOnly(133, "version", &Entity::version);
  entries.method(154, "vekHasAttrLogInterface", &Entity::vekHasAttrLogInterface);
  return type;
}

String8 Entity::attributeString(AttributeId id) const {
  // Names belong to the type, so an interface around no object is enough.
  return fwkType()->genericIf_(nullptr, true)->attributeString(id);
}

VekType* platformType(std::type_info const& cppType, VekType* base) {
  auto const name = fullNameOf(cppType);
  // A descriptor already filed under the name is kept, and `base` then has no effect.
  if (!VekType::typeNode(name)) VekType::typeNodeIs(newType<ObjectType>(name, base), name);
  return VekType::typeNode(name);
}

}  // namespace Vek
