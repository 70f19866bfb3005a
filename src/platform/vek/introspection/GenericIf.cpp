/*
 * Supplies what interfaces share, and the answers of one without attributes: operations and walks
 * end in the unknown attribute error unless a derived interface overrides them. A walk's place
 * lives in the state inside the client's iterator, so one interface can serve several iterators.
 * Reading or advancing first asks whether that state is at a member. The list of arguments is an
 * interface too, with a descriptor of its own.
 */
#include "platform/vek/introspection/GenericIf.h"

namespace Vek {

using Iterator = GenericIf::AttributeIteratorConst;

// The fallback for an id without a name: 7 gives "attribute 7".
String8 GenericIf::attributeString(AttributeId id) const { return format("attribute %d", id); }

Ptr<GenericIf> GenericIf::attributeOp(AttributeOp const&, Ptr<GenericIf const> const&,
                                      Ptr<GenericIf> const&) {
  throwUnknownAttrException(type()->name());
}

Iterator GenericIf::attributeIteratorConst(AttributeId) const {
  throwUnknownAttrException(type()->name());
}

Iterator GenericIf::attributeIteratorKeyConst(AttributeId, Ptr<GenericIf const> const&) const {
  throwUnknownAttrException(type()->name());
}

Ptr<GenericIf> GenericIf::attributeIterator_iterObj(Iterator const& iterator) {
  return attributeIterator_nonNull(iterator) ? iterator.state_->member() : nullptr;
}

Ptr<GenericIf const> GenericIf::attributeIterator_iterObj(Iterator const& iterator) const {
  // The cast only selects the other overload, which leaves this interface unchanged.
  return const_cast<GenericIf*>(this)->attributeIterator_iterObj(iterator);
}

void GenericIf::attributeIterator_iterInc(Iterator const& iterator) const {
  if (attributeIterator_nonNull(iterator)) iterator.state_->advance();
}

Ptr<GenericIf const> GenericIf::attributeIterator_iterKey(Iterator const& iterator) const {
  return attributeIterator_nonNull(iterator) ? wrap(iterator.state_->key(), true) : nullptr;
}

std::unique_ptr<GenericIf::IteratorState> GenericIf::attributeIterator_iterClone(
    Iterator const& iterator) const {
  // The copy gets its own state, so advancing one iterator does not move the other.
  return iterator.state_ ? iterator.state_->clone() : nullptr;
}

bool GenericIf::attributeIterator_nonNull(Iterator const& iterator) const {
  // There are two kinds of end: no state at all, and a state that is not at a member, as after the
  // last one or when a key was not found.
  return iterator.state_ && iterator.state_->atMember();
}

void GenericIf::attributeIterator_iterDel(Iterator const& iterator) const {
  // `state_` is mutable, so even a const iterator can be emptied; it then counts as being at the
  // end.
  iterator.state_.reset();
}

// The client may drop the interface, or its listener, from inside the notice.
void GenericIf::onAttribute(AttributeId id) {
  Ptr const alive(this);
  if (auto const listener = listener_) listener(id);
}

void GenericIf::throwConstException(String8 const& text) { raise<ConstException>(text); }

void GenericIf::throwBadIndexAttrException(String8 const& attribute) {
  raise<BadIndexAttrException>(attribute);
}

void GenericIf::throwTypeException(String8 const& name) { raise<TypeException>(name); }

void GenericIf::throwOpNotSupportedException(String8 const& attribute, AttributeOp::OpId op,
                                             bool onMember) {
  raise<OpNotSupportedException>(attribute, op, onMember);
}

void GenericIf::throwUnknownArgException(String8 const& method) {
  raise<UnknownArgException>(method);
}

void GenericIf::throwUnknownAttrException(String8 const& type) {
  raise<UnknownAttrException>(type);
}

VekType* GenericIf::List::_fwkType() {
  static auto* const type = newType<VekType>("Vek::GenericIf::List_", nullptr);
  return type;
}

void* GenericIf::List::voidPtrIs(VekType const* type) const {
  // Only the list's own descriptor matches, compared by address.
  if (type != _fwkType()) throwTypeException(_fwkType()->name());
  return const_cast<List*>(this);
}

String8 GenericIf::List::strRep() const {
  String8 text;
  for (auto const& element : elements_) {
    // An element that prints as 1, followed by an empty one, gives "[1, None]"; a list without
    // elements gives "[]".
    text = text + (text.empty() ? "" : ", ") + (element ? element->strRep() : "None");
  }
  return "[" + text + "]";
}

}  // namespace Vek
