/*
 * Keeps the tree of descriptors by full name, files entries in the attribute node of a type, and
 * supplies the defaults of a descriptor's operations. An object's interface is reached through its
 * dynamic type, whose genericIf_ does the work. The defaults raise the type error with the type's
 * own name, so a descriptor overrides just those operations that it supports.
 */
#include "platform/vek/introspection/VekType.h"

#include <map>

#include "platform/vek/introspection/GenericIf.h"

namespace Vek {
namespace {

// Like the descriptors in it, the tree is still there while static objects are destroyed.
std::map<Name, VekType*>& typeTree() {
  static auto& tree = *new std::map<Name, VekType*>;
  return tree;
}

}  // namespace

Ptr<VekAttr> VekAttr::copyFor(VekType& derived) const {
  auto copy = definition_;
  // All else is copied as it stands, so keyAttr still points to the entry of the base. Filing
  // replaces an entry of the same name, so a type that redefines one must file its own after the
  // copy.
  copy.inherited = true;
  return derived.attrNode().file(std::move(copy));
}

Ptr<VekAttr> VekAttr::attrIs(Name const& name, VekType* type, VekAttr const* keyAttr,
                             VekAttr const*, AttrFlags const& flags, AttributeId id) {
  Definition definition;
  definition.name = name;
  definition.type = type;
  definition.keyAttr = keyAttr;
  definition.flags = flags;
  definition.id = id;
  return file(std::move(definition));
}

Ptr<VekAttr> VekAttr::attrDel(Name const& name) {
  auto attr = attrs_.erase(name);
  if (attr) std::erase(owner_.attributeQ_, attr);
  return attr;
}

Ptr<VekAttr> VekAttr::file(Definition definition) {
  // A name has one entry at most. The old one leaves both node and queue; the new one is in the
  // queue only once attributeQEnq puts it there.
  attrDel(definition.name);
  auto attr = make<VekAttr>(owner_, std::move(definition));
  attrs_.insert(attr);
  return attr;
}

VekType::VekType(Name name, VekType* base)
    : name_(std::move(name)), base_(base), attrNode_(make<VekAttr>(*this, VekAttr::Definition{})) {}

void VekType::typeNodeIs(VekType* type, Name const& fullName) { typeTree()[fullName] = type; }

VekType* VekType::typeNode(Name const& fullName) {
  auto const found = typeTree().find(fullName);
  return found == typeTree().end() ? nullptr : found->second;
}

bool VekType::isA(VekType const* other) const {
  if (other == this) return true;
  // The walk ends at a type without a base, which still answers true for PtrInterface.
  return base_ ? base_->isA(other) : other == PtrInterface::_fwkType();
}

Ptr<GenericIf> VekType::genericIf(PtrInterface* object, bool isConst) {
  return object ? object->fwkType()->genericIf_(object, isConst) : nullptr;
}

Ptr<GenericIf> VekType::genericIf(PtrInterface const* object) {
  return genericIf(const_cast<PtrInterface*>(object), true);
}

Ptr<GenericIf> VekType::genericIf(void const*, bool) const { GenericIf::throwTypeException(name_); }

Ptr<GenericIf> VekType::genericIf(String8 const&, bool) const {
  GenericIf::throwTypeException(name_);
}

Ptr<GenericIf> VekType::genericIf(GenericIf const*, bool) const {
  GenericIf::throwTypeException(name_);
}

Ptr<GenericIf> VekType::genericIf_(PtrInterface*, bool) const {
  GenericIf::throwTypeException(name_);
}

Ptr<GenericIf> VekType::genericIf(char const* text, bool isConst) const {
  return genericIf(String8(text), isConst);
}

Ptr<Entity> VekType::newEntity(Name const&, Dir*) const { GenericIf::throwTypeException(name_); }

Ptr<Entity> VekType::newEntity(Ptr<NboAttrLog::In> const&, NotifieeConst::Vek_BitSet, std::uint32_t,
                               PtrInterface*) const {
  GenericIf::throwTypeException(name_);
}

}  // namespace Vek
