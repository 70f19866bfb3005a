#include "platform/vek/introspection/Attribute.h"

#include "platform/vek/Trace.h"

namespace Vek {
namespace {

using Op = GenericIf::AttributeOp;

// A method's key is its argument list. A new member of a collection brings its own name.
bool takesKey(Attribute::Kind kind, Op::OpId op) {
  return kind == Attribute::Kind::method ||
         (kind == Attribute::Kind::collection && op != Op::opSet);
}

Attribute::Operation const* operationOf(Attribute const& attribute, Op::OpId op) {
  switch (op) {
    case Op::opGet: return &attribute.get;
    case Op::opCount: return &attribute.count;
    case Op::opVersion: return &attribute.version;
    case Op::opHasKey: return &attribute.hasKey;
    case Op::opSet: return &attribute.set;
    case Op::opDel: return &attribute.del;
  }
  return nullptr;
}

}  // namespace

Ptr<GenericIf> Attribute::perform(Op::OpId op, Request const& request) const {
  if (request.key && !takesKey(kind, op)) GenericIf::throwBadIndexAttrException(name);

  auto const* const operation = operationOf(*this, op);
  if (!operation || !*operation) GenericIf::throwOpNotSupportedException(name, op, false);
  return (*operation)(request);
}

bool Operations::mayChange(Attribute::Request const& request) {
  if (request.object.vekInService()) return true;
  VEK_TRACE(1, request.object.fwkType()->name()
                   << ' ' << request.attribute
                   << " left undone: the object no longer serves its owner");
  return false;
}

ArgumentReader::ArgumentReader(GenericIf const* list)
    : list_(dynamic_cast<GenericIf::List const*>(list)) {
  if (!list_) GenericIf::throwTypeException(GenericIf::List::_fwkType()->name());
}

GenericIf const* ArgumentReader::nextElement(Parameter const& parameter) {
  if (position_ == list_->elements().size()) GenericIf::throwTypeException(parameter.name);
  return list_->elements()[position_++].get();
}

void ArgumentReader::requireEnd(String8 const& callee) const {
  if (position_ < list_->elements().size()) GenericIf::throwUnknownArgException(callee);
}

}  // namespace Vek
