/*
 * Carries out generic operations on objects through their type descriptors. An interface pairs a
 * descriptor with an object; it looks for an attribute in its own descriptor and otherwise passes
 * names, ids and operations on to an interface for the base, until no base is left and the general
 * fallback answers. Walks start from the same attribute table and hand their state to the client's
 * iterator. The builder fills a descriptor with both the entries that describe attributes and the
 * attributes that perform the operations.
 */
#include "platform/vek/introspection/ObjectIf.h"

#include <sstream>

#include "platform/vek/Dir.h"

namespace Vek {

using Iterator = GenericIf::AttributeIteratorConst;

Attribute const* ObjectType::attribute(AttributeId id) const {
  // The table is indexed by id, so unused ids are empty slots. The range check also covers
  // `unknownAttribute`, which is -1.
  return id >= 0 && id < std::ssize(attributes_) ? attributes_[id].get() : nullptr;
}

void ObjectType::attributeIs(Attribute attribute) {
  auto const id = attribute.id;
  // Id 154 in an empty table makes 155 slots, of which one gets filled. The id must not be
  // negative. Each attribute is allocated separately, so growing the table does not move those
  // already filed.
  if (id >= std::ssize(attributes_)) attributes_.resize(id + 1);
  attributes_[id] = std::make_unique<Attribute>(std::move(attribute));
}

Ptr<PtrInterface> ObjectType::downcast(PtrInterface const* object) const {
  // An object of another type gives an empty pointer, not an error. The cast drops const, so
  // callers must carry constness separately, as the interfaces do with `isConst`.
  return object && object->fwkType()->isA(this) ? const_cast<PtrInterface*>(object) : nullptr;
}

Ptr<GenericIf> ObjectType::genericIf(String8 const& text, bool isConst) const {
  auto position = text.iteratorConst();
  auto const object = sequenceToValueOfPtr(position, text.iteratorEnd(), nullptr);
  // Without this check the interface's constructor would silently turn an object of the wrong type
  // into an absent one. A path that leads to nothing is accepted and gives an interface around no
  // object.
  if (object && !downcast(object.get())) cannotConvert(*object->fwkType(), *this);
  requireEndOfText(position);
  return genericIf_(object.get(), isConst);
}

Ptr<GenericIf> ObjectType::genericIf_(PtrInterface* object, bool isConst) const {
  if (isA(Entity::_fwkType())) return make<GenericIfEntity>(*this, object, isConst);
  return make<GenericIfPtrInterface>(*this, object, isConst);
}

GenericIfPtrInterface::GenericIfPtrInterface(ObjectType const& type, PtrInterface* object,
                                             bool isConst)
    : GenericIf(isConst), type_(type), object_(type.downcast(object)) {}

void GenericIfPtrInterface::objIs(Ptr<PtrInterface const> const& object) {
  object_ = type_.downcast(object.get());
}

Ptr<GenericIf> GenericIfPtrInterface::baseGenericIf() const {
  return type_.base() ? type_.base()->genericIf_(object_.get(), isConst()) : nullptr;
}

void* GenericIfPtrInterface::voidPtrIs(VekType const* type) const {
  // The interface's type decides, not the object's own: an object seen through a base cannot be
  // taken out as its derived type. The address is that of the PtrInterface part, which `unwrap`
  // relies on before it casts further.
  if (!type_.isA(type)) throwTypeException(type_.name());
  return object_.get();
}

String8 GenericIfPtrInterface::attributeString(AttributeId id) const {
  if (auto const* const attribute = type_.attribute(id)) return attribute->name;
  auto const base = baseGenericIf();
  return base ? base->attributeString(id) : GenericIf::attributeString(id);
}

AttributeId GenericIfPtrInterface::attributeId(String8 const& name) const {
  if (auto const* const attr = type_.attrNode().attr(name)) return attr->id();
  auto const base = baseGenericIf();
  return base ? base->attributeId(name) : GenericIf::attributeId(name);
}

Ptr<GenericIf> GenericIfPtrInterface::attributeOp(AttributeOp const& op,
                                                  Ptr<GenericIf const> const& key,
                                                  Ptr<GenericIf> const& value) {
  // Set is 128 and delete 129, so both count as changes. This comes before the lookup, so a const
  // interface refuses them even for an unknown attribute.
  if (op.modifies() && isConst()) throwConstException("attempting to modify a const instance");

  if (auto const* const attribute = type_.attribute(op.attributeId)) {
    // A watcher that hears of the operation may drop this interface, or point it elsewhere.
    auto const object = validPtr(object_);
    return attribute->perform(op.opId,
                              {*object, isConst(), key.get(), value.get(), attribute->name});
  }
  // The base's interface keeps the same object and constness, so each level applies the same
  // checks.
  auto const base = baseGenericIf();
  return base ? base->attributeOp(op, key, value) : GenericIf::attributeOp(op, key, value);
}

String8 GenericIfPtrInterface::strRep() const { return object_ ? type_.name() : "None"; }

Iterator GenericIfPtrInterface::attributeIteratorConst(AttributeId id) const {
  if (!isWalkable(id)) return GenericIf::attributeIteratorConst(id);
  return walk(id, nullptr);
}

Iterator GenericIfPtrInterface::attributeIteratorKeyConst(AttributeId id,
                                                          Ptr<GenericIf const> const& key) const {
  if (!isWalkable(id)) return GenericIf::attributeIteratorKeyConst(id, key);
  // A missing key is a type error here, unlike the null that `attributeIteratorConst` passes to
  // start at the first member.
  auto const name = unwrap<Name>(key.get(), keyParameter);
  return walk(id, &name);
}

bool GenericIfPtrInterface::isWalkable(AttributeId id) const {
  return type_.attribute(id) && type_.attribute(id)->walk;
}

Iterator GenericIfPtrInterface::walk(AttributeId id, Name const* key) const {
  // Without an object the iterator gets no state, which puts it at the end.
  return {this, object_ ? type_.attribute(id)->walk(*object_, isConst(), key) : nullptr};
}

String8 GenericIfEntity::strRep() const {
  // The static cast holds because `genericIf_` picks this class only for types built on Entity,
  // and the constructor drops objects that are not of the interface's type.
  return valueToStrepOfRawPtr(static_cast<Entity const*>(obj().get()));
}

Ptr<PtrInterface> sequenceToValueOfPtr(String8::IteratorConst& position,
                                       String8::IteratorConst const& end, Dir* root) {
  std::istringstream path(sequenceToValue(position, end, static_cast<String8*>(nullptr)).str());
  Ptr<Dir> dir = root ? root : Dir::root();
  Ptr<Entity> entity;
  for (std::string step; std::getline(path, step, '/');) {
    // Empty steps are skipped, so "/a//b/" is read as a, then b. A path with no steps, such as
    // "/", gives null and not the root.
    if (step.empty()) continue;
    entity = dir ? dir->entity(step) : nullptr;
    // If the entity is not a directory, `dir` becomes empty and any further step gives null.
    dir = dynamicCast<Dir>(entity);
  }
  return entity;
}

void cannotConvert(VekType const& from, VekType const& to) {
  raise<ConversionException>(format("cannot convert %s to %s", from.name(), to.name()));
}

BaseTypeBuilder::BaseTypeBuilder(VekType*& slot, Name const& fullName, VekType* base)
    : type_(*newType<ObjectType>(fullName, base)) {
  slot = &type_;
  VekType::typeNodeIs(slot, fullName);
  if (!base) return;
  // Inherited entries come first, in the base's order. They are copied as they stand now, so the
  // base must have all its entries before a type is built on it. Only the descriptions are copied;
  // the operations stay in the base's table, where `attributeOp` reaches them.
  for (auto const& attr : base->attributeQ()) type_.attributeQEnq(attr->copyFor(type_));
}

void BaseTypeBuilder::add(Attribute attribute, VekType* valueType,
                          std::span<Parameter const> parameters) {
  auto const attr =
      type_.attrNode().attrIs(attribute.name, valueType, nullptr, nullptr, {}, attribute.id);
  // Names and types are queued in step, so the same position in both describes one parameter.
  for (auto const& parameter : parameters) {
    attr->parameterNameQEnq(parameter.name);
    attr->parameterTypeQEnq(parameter.typeName);
  }
  if (attribute.kind == Attribute::Kind::method) {
    attr->introspectionIs(VekAttr::VekAttrIntrospectionFlags::method);
  }
  type_.attributeQEnq(attr);
  // Moving comes last, since the name, id and kind are read above.
  type_.attributeIs(std::move(attribute));
}

}  // namespace Vek
