// The descriptors and generic interfaces of objects. A descriptor holds the attributes of its own
// class, by id; an interface serves those and hands every other id to the interface of the base.
#pragma once

#include <span>

#include "platform/vek/introspection/Attribute.h"

namespace Vek {

using ConversionException = ExceptionOf<ExceptionId::conversion>;

class ObjectType : public VekType {
 public:
  using VekType::VekType;

  Attribute const* attribute(AttributeId id) const;
  void attributeIs(Attribute attribute);

  // Empty when the object is absent or of another type.
  Ptr<PtrInterface> downcast(PtrInterface const* object) const;

  using VekType::genericIf;
  Ptr<GenericIf> genericIf(String8 const& text, bool isConst) const override;
  Ptr<GenericIf> genericIf_(PtrInterface* object, bool isConst) const override;

 private:
  std::vector<std::unique_ptr<Attribute const>> attributes_;
};

// An interface may be over no object. Its attributes then raise the range exception, and its
// collections are empty to an iterator.
class GenericIfPtrInterface : public GenericIf {
 public:
  GenericIfPtrInterface(ObjectType const& type, PtrInterface* object, bool isConst);

  Ptr<PtrInterface> obj() const { return object_; }
  virtual void objIs(Ptr<PtrInterface const> const& object);
  // The interface of the base class on the same object; empty for a type without a base.
  Ptr<GenericIf> baseGenericIf() const;

  VekType* type() const override { return const_cast<ObjectType*>(&type_); }
  void* voidPtrIs(VekType const* type) const override;
  String8 attributeString(AttributeId id) const override;
  AttributeId attributeId(String8 const& name) const override;
  Ptr<GenericIf> attributeOp(AttributeOp const& op, Ptr<GenericIf const> const& key,
                             Ptr<GenericIf> const& value) override;
  String8 strRep() const override;
  Ptr<GenericIf> clone() const override { return type_.genericIf_(object_.get(), isConst()); }

  AttributeIteratorConst attributeIteratorConst(AttributeId id) const override;
  AttributeIteratorConst attributeIteratorKeyConst(AttributeId id,
                                                   Ptr<GenericIf const> const& key) const override;

 private:
  bool isWalkable(AttributeId id) const;
  AttributeIteratorConst walk(AttributeId id, Name const* key) const;

  ObjectType const& type_;
  Ptr<PtrInterface> object_;
};

// An entity's text form is its full name, which genericIf(text) reads back.
class GenericIfEntity : public GenericIfPtrInterface {
 public:
  using GenericIfPtrInterface::GenericIfPtrInterface;
  String8 strRep() const override;
};

// Reads a token and looks it up as a path below `root`, or else below Dir::root(). A path that
// leads nowhere gives no object.
Ptr<PtrInterface> sequenceToValueOfPtr(String8::IteratorConst& position,
                                       String8::IteratorConst const& end, Dir* root);

[[noreturn]] void cannotConvert(VekType const& from, VekType const& to);

// The descriptor of a class of the platform's on which agents build their own, with the entries
// that those inherit. It is filed in `slot` before it is filled, since an entry may be of its type.
class BaseTypeBuilder {
 public:
  BaseTypeBuilder(VekType*& slot, Name const& fullName, VekType* base);

  template <class Get>
  void readOnly(AttributeId id, Name const& name, Get get) {
    add(readOnlyAttribute(id, name, get), typeOf<ResultOf<Get>>(), {});
  }

  template <class Method, class... Parameter>
  void method(AttributeId id, Name const& name, Method method, Parameter const&... parameter) {
    Parameters<sizeof...(parameter)> const parameters{parameter...};
    add(methodAttribute(id, name, method, parameters), typeOf<ResultOf<Method>>(), parameters);
  }

 private:
  void add(Attribute attribute, VekType* valueType, std::span<Parameter const> parameters);

  ObjectType& type_;
};

}  // namespace Vek
