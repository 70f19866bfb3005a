/*
 * Records a library's model as a flat log, beside a stack of the scopes now open. Announcing a
 * namespace, a type or a built attribute logs it and pushes its name, and needs one matching exit,
 * innermost first. An attribute defined here is logged under the open scopes but opens none, so it
 * takes no exit.
 */
#include "platform/vek/introspection/IntrospectionReactor.h"

namespace Vek {

using Kind = IntrospectionReactor::Announcement::Kind;

Ptr<IntrospectionReactor> IntrospectionReactor::global() {
  static auto const reactor = make<IntrospectionReactor>();
  return reactor;
}

void IntrospectionReactor::handleNameSpace(char const* name) {
  open({Kind::nameSpace, name, scopes_});
}

void IntrospectionReactor::handleType(VekType const* type, VekType const* base) {
  // Checked first, so a refused type leaves neither a log entry nor an open scope.
  if (base != type->base()) throwInternalException(type->name() + " is built on another base");
  open({Kind::type, type->name(), scopes_});
}

void IntrospectionReactor::handleScopeExit() {
  if (scopes_.empty()) throwInternalException("no scope is open");
  scopes_.pop_back();
}

Ptr<VekAttr> IntrospectionReactor::defNoninstantiatingAttr(
    VekType* owner, Name const& name, VekType* type, VekType* keyType,
    VekAttr::AttrFlags const& flags, VekAttr::VekAttrIntrospectionFlags introspection,
    AttributeId id) {
  auto attr = owner->attrNode().attrIs(name, type, nullptr, nullptr, flags, id);
  attr->keyTypeIs(keyType);
  attr->introspectionIs(introspection);
  owner->attributeQEnq(attr);
  announcements_.push_back({Kind::definedAttr, name, scopes_, attr});
  return attr;
}

void IntrospectionReactor::handleAttr(Ptr<VekAttr> const& attr) {
  open({Kind::builtAttr, attr->name(), scopes_, attr});
}

void IntrospectionReactor::open(Announcement announcement) {
  // The announcement already holds its copy of the outer scopes: a type B inside A is logged with
  // {A} and leaves {A, B} open. The name must be read before the move below.
  scopes_.push_back(announcement.name);
  announcements_.push_back(std::move(announcement));
}

}  // namespace Vek
