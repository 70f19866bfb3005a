// Generic interfaces: a value or an object as it is seen by a client that does not know its type.
#pragma once

#include <memory>

#include "platform/vek/introspection/VekType.h"

namespace Vek {

// But for the first, each error's text is the name of what was refused.
using ConstException = ExceptionOf<ExceptionId::constInstance>;
using BadIndexAttrException = ExceptionOf<ExceptionId::badIndex>;
using TypeException = ExceptionOf<ExceptionId::type>;
using UnknownArgException = ExceptionOf<ExceptionId::unknownArg>;
using UnknownAttrException = ExceptionOf<ExceptionId::unknownAttr>;

// An interface is a watcher so that it can leave its change notices to an activity.
class GenericIf : public PtrInterface::NotifieeConst {
 public:
  class AttributeIteratorConst;
  class List;
  class OpNotSupportedException;

  struct AttributeOp {
    enum OpId : std::int32_t { opGet, opCount, opVersion, opHasKey, opSet = 128, opDel };

    bool modifies() const { return opId >= opSet; }

    AttributeId attributeId;
    OpId opId;
  };

  // A walk over one collection. It keeps the collection and its current member alive.
  class IteratorState {
   public:
    virtual ~IteratorState() = default;
    virtual std::unique_ptr<IteratorState> clone() const = 0;
    virtual bool atMember() const = 0;
    virtual void advance() = 0;
    virtual Name key() const = 0;
    virtual Ptr<GenericIf> member() const = 0;
  };

  // What attributeId answers for a name that it does not know. No operation accepts it.
  static constexpr AttributeId unknownAttribute = -1;

  bool isConst() const { return isConst_; }

  virtual VekType* type() const = 0;
  // The address of the value or object, when it is of the given type; otherwise the type error.
  virtual void* voidPtrIs(VekType const* type) const = 0;
  virtual String8 attributeString(AttributeId id) const;
  virtual AttributeId attributeId(String8 const&) const { return unknownAttribute; }
  virtual Ptr<GenericIf> attributeOp(AttributeOp const& op, Ptr<GenericIf const> const& key,
                                     Ptr<GenericIf> const& value);
  virtual String8 strRep() const = 0;
  virtual Ptr<GenericIf> clone() const = 0;

  // At a collection's first member, and at the one under a key or else at the end.
  virtual AttributeIteratorConst attributeIteratorConst(AttributeId id) const;
  virtual AttributeIteratorConst attributeIteratorKeyConst(AttributeId id,
                                                           Ptr<GenericIf const> const& key) const;
  // At the end, the member and the key are empty and advancing does nothing.
  Ptr<GenericIf> attributeIterator_iterObj(AttributeIteratorConst const& iterator);
  Ptr<GenericIf const> attributeIterator_iterObj(AttributeIteratorConst const& iterator) const;
  void attributeIterator_iterInc(AttributeIteratorConst const& iterator) const;
  Ptr<GenericIf const> attributeIterator_iterKey(AttributeIteratorConst const& iterator) const;
  std::unique_ptr<IteratorState> attributeIterator_iterClone(
      AttributeIteratorConst const& iterator) const;
  bool attributeIterator_nonNull(AttributeIteratorConst const& iterator) const;
  void attributeIterator_iterDel(AttributeIteratorConst const& iterator) const;

  // The generic change notice, and the client that hears it.
  void onAttribute(AttributeId id);
  void listenerIs(std::function<void(AttributeId)> listener) { listener_ = std::move(listener); }

  [[noreturn]] static void throwConstException(String8 const& text);
  [[noreturn]] static void throwBadIndexAttrException(String8 const& attribute);
  [[noreturn]] static void throwTypeException(String8 const& name);
  [[noreturn]] static void throwOpNotSupportedException(String8 const& attribute,
                                                        AttributeOp::OpId op, bool onMember);
  [[noreturn]] static void throwUnknownArgException(String8 const& method);
  [[noreturn]] static void throwUnknownAttrException(String8 const& type);

 protected:
  explicit GenericIf(bool isConst) : isConst_(isConst) {}

 private:
  bool isConst_;
  std::function<void(AttributeId)> listener_;
};

class GenericIf::OpNotSupportedException : public ExceptionOf<ExceptionId::opNotSupported> {
 public:
  OpNotSupportedException(String8 const& attribute, AttributeOp::OpId refusedOp, bool ofMember)
      : ExceptionOf(attribute), op(refusedOp), onMember(ofMember) {}

  AttributeOp::OpId op;
  // False when it was the attribute as a whole that refused.
  bool onMember;
};

// The arguments of a method or a constructor, by position. An empty element is an empty pointer.
class GenericIf::List final : public GenericIf {
 public:
  using Elements = std::vector<Ptr<GenericIf const>>;

  explicit List(Elements elements = {}) : GenericIf(true), elements_(std::move(elements)) {}

  static VekType* _fwkType();

  Elements const& elements() const { return elements_; }

  VekType* type() const override { return _fwkType(); }
  void* voidPtrIs(VekType const* type) const override;
  String8 strRep() const override;
  Ptr<GenericIf> clone() const override { return make<List>(elements_); }

 private:
  Elements elements_;
};

// A client's place in a collection. Without a state it is at the end.
class GenericIf::AttributeIteratorConst {
 public:
  AttributeIteratorConst(Ptr<GenericIf const> genericIf, std::unique_ptr<IteratorState> state)
      : genericIf_(std::move(genericIf)), state_(std::move(state)) {}
  AttributeIteratorConst(AttributeIteratorConst const& other)
      : AttributeIteratorConst(other.genericIf_,
                               other.genericIf_->attributeIterator_iterClone(other)) {}
  AttributeIteratorConst& operator=(AttributeIteratorConst const&) = delete;
  ~AttributeIteratorConst() { genericIf_->attributeIterator_iterDel(*this); }

 private:
  friend GenericIf;

  Ptr<GenericIf const> genericIf_;
  mutable std::unique_ptr<IteratorState> state_;
};

// A value goes into an interface as a copy. A pointer to a const object gives a const interface.
template <class Value>
Ptr<GenericIf> wrap(Value const& value, bool isConst = false) {
  return typeOf<Value>()->genericIf(static_cast<void const*>(&value), isConst);
}
template <class T>
Ptr<GenericIf> wrap(T* object, [[maybe_unused]] bool isConst = false) {
  if constexpr (std::is_const_v<T>) {
    return VekType::genericIf(object);
  } else {
    return VekType::genericIf(object, isConst);
  }
}
template <class T>
Ptr<GenericIf> wrap(Ptr<T> const& object, bool isConst = false) {
  return wrap(object.get(), isConst);
}

template <class T>
concept ObjectPointer = requires(T pointer) {
  (*pointer).referencesInc();
};

// An absent interface is an empty pointer, and for a value the type error with `name`.
template <class T>
T unwrap(GenericIf const* genericIf, String8 const& name) {
  if constexpr (ObjectPointer<T>) {
    if (!genericIf) return nullptr;
    auto* const object = static_cast<PtrInterface*>(genericIf->voidPtrIs(typeOf<T>()));
    return dynamic_cast<std::remove_reference_t<decltype(*std::declval<T>())>*>(object);
  } else {
    if (!genericIf) GenericIf::throwTypeException(name);
    return *static_cast<T const*>(genericIf->voidPtrIs(typeOf<T>()));
  }
}

}  // namespace Vek
