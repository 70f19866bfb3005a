// Type descriptors, and the entries that a registration files in them. A descriptor lives from its
// first request to the end of the process, so descriptors are compared by address.
#pragma once

#include <vector>

#include "platform/vek/Entity.h"

namespace Vek {

class Dir;
class GenericIf;

// One entry of a type: an attribute, a method, a collection or a value of an enumeration. A type's
// attribute node, which holds its entries by name, is one too.
class VekAttr : public PtrInterface {
 public:
  // Kept for clients; the framework reads no bit of either.
  struct AttrFlags {
    std::uint32_t first = 0;
    std::uint32_t second = 0;
    bool operator==(AttrFlags const&) const = default;
  };
  enum class VekAttrIntrospectionFlags : std::uint8_t {
    none = 0,
    holdsValue = 2,
    method = 8,
    collection = 0x22,
  };

  struct Definition {
    Name name;
    VekType* type = nullptr;
    VekAttr const* keyAttr = nullptr;
    AttrFlags flags;
    AttributeId id = noAttribute;
    VekAttrIntrospectionFlags introspection = VekAttrIntrospectionFlags::none;
    std::vector<Name> parameterNames;
    std::vector<Name> parameterTypes;
    VekType* keyType = nullptr;
    Name keyName;
    // Like the flags, only kept for clients.
    bool collectionOption = true;
    bool inherited = false;
  };

  VekAttr(VekType& owner, Definition definition)
      : owner_(owner), definition_(std::move(definition)) {}

  Definition const& definition() const { return definition_; }
  Name const& name() const { return definition_.name; }
  AttributeId id() const { return definition_.id; }

  void parameterNameQEnq(Name const& name) { definition_.parameterNames.push_back(name); }
  void parameterTypeQEnq(Name const& type) { definition_.parameterTypes.push_back(type); }
  void keyTypeIs(VekType* type) { definition_.keyType = type; }
  void keyNameIs(Name const& name) { definition_.keyName = name; }
  void collectionOptionIs(bool on) { definition_.collectionOption = on; }
  void introspectionIs(VekAttrIntrospectionFlags value) { definition_.introspection = value; }

  // This entry as one of a derived type, filed in that type's node.
  Ptr<VekAttr> copyFor(VekType& derived) const;

  // Of a node. attrDel also takes the entry out of the type's attribute queue. No collection
  // has two keys, so attrIs ignores `secondAttr`.
  VekAttr* attr(Name const& name) const { return attrs_(name).get(); }
  Ptr<VekAttr> attrIs(Name const& name, VekType* type, VekAttr const* keyAttr,
                      VekAttr const* secondAttr, AttrFlags const& flags, AttributeId id);
  Ptr<VekAttr> attrDel(Name const& name);

 private:
  Ptr<VekAttr> file(Definition definition);

  VekType& owner_;
  Definition definition_;
  HashMap<VekAttr> attrs_;
};

class VekType : public PtrInterface {
 public:
  // What the type's registration has said of it.
  struct Definition {
    std::size_t size = 0;
    bool isEntity = false;
    bool isValue = false;
    bool isEnumType = false;
    bool hasGenericIfSupport = false;
    std::vector<Name> constructorArgNames;
    std::vector<Name> constructorArgTypes;
    VekAttr const* valAttr = nullptr;
  };

  VekType(Name name, VekType* base);

  // The type tree: descriptors by their full names. An unknown name finds none.
  static void typeNodeIs(VekType* type, Name const& fullName);
  static VekType* typeNode(Name const& fullName);

  Name const& name() const { return name_; }
  VekType* base() const { return base_; }
  // Every type that has objects is also a PtrInterface, whatever its chain of bases says.
  bool isA(VekType const* other) const;

  std::vector<VekType const*> const& derivedTypeQ() const { return derivedTypeQ_; }
  void derivedTypeQEnq(VekType const* type) { derivedTypeQ_.push_back(type); }

  Definition const& definition() const { return definition_; }
  void sizeIs(std::size_t size) { definition_.size = size; }
  void isEntityIs(bool on) { definition_.isEntity = on; }
  void isValueIs(bool on) { definition_.isValue = on; }
  void isEnumTypeIs(bool on) { definition_.isEnumType = on; }
  void hasGenericIfSupportIs(bool on) { definition_.hasGenericIfSupport = on; }
  void constructorArgNameQEnq(Name const& name) { definition_.constructorArgNames.push_back(name); }
  void constructorArgTypeQEnq(Name const& type) { definition_.constructorArgTypes.push_back(type); }
  void valAttrIs(VekAttr const* attr) { definition_.valAttr = attr; }

  VekAttr& attrNode() const { return *attrNode_; }
  std::vector<Ptr<VekAttr>> const& attributeQ() const { return attributeQ_; }
  void attributeQEnq(Ptr<VekAttr> const& attr) { attributeQ_.push_back(attr); }

  // An object's interface, by its dynamic type. No object has no interface.
  static Ptr<GenericIf> genericIf(PtrInterface* object, bool isConst);
  static Ptr<GenericIf> genericIf(PtrInterface const* object);

  // Interfaces of this type: around a copy of a value, of what a text names, of an object built
  // from a list of arguments, and of a given object. What a type cannot do raises the type error.
  virtual Ptr<GenericIf> genericIf(void const* value, bool isConst) const;
  virtual Ptr<GenericIf> genericIf(String8 const& text, bool isConst) const;
  virtual Ptr<GenericIf> genericIf(GenericIf const* args, bool isConst) const;
  virtual Ptr<GenericIf> genericIf_(PtrInterface* object, bool isConst) const;
  // Without this, a literal text would pass for the address of a value.
  Ptr<GenericIf> genericIf(char const* text, bool isConst) const;

  virtual Ptr<Entity> newEntity(Name const& name, Dir* parent) const;
  // Builds an entity from the constructor arguments in an orphan record.
  virtual Ptr<Entity> newEntity(Ptr<NboAttrLog::In> const& input, NotifieeConst::Vek_BitSet options,
                                std::uint32_t number, PtrInterface* owner) const;

 private:
  friend VekAttr;

  Name name_;
  VekType* base_;
  Definition definition_;
  Ptr<VekAttr> attrNode_;
  std::vector<Ptr<VekAttr>> attributeQ_;
  std::vector<VekType const*> derivedTypeQ_;
};

// Builds a descriptor that is never destroyed, and makes it known to its base.
template <class Type, class... Args>
Type* newType(Args&&... args) {
  auto* const type = make<Type>(std::forward<Args>(args)...).release();
  if (type->base()) type->base()->derivedTypeQEnq(type);
  return type;
}

// The descriptors of the language's own types. `void*` stands for a method's lack of a result.
template <class Value>
struct Builtin {
  static VekType* _fwkType();
};

// The descriptor of a value's type, or of the class that a pointer points to. An enumeration names
// its own with a function `enumType(E)` in its namespace.
template <class T>
VekType* typeOf() {
  if constexpr (std::is_void_v<T>) {
    return Builtin<void*>::_fwkType();
  } else if constexpr (std::is_enum_v<T>) {
    return enumType(T{});
  } else if constexpr (requires { T::_fwkType(); }) {
    return T::_fwkType();
  } else if constexpr (requires(T pointer) { (*pointer)._fwkType(); }) {
    return std::remove_reference_t<decltype(*std::declval<T>())>::_fwkType();
  } else {
    return Builtin<T>::_fwkType();
  }
}

}  // namespace Vek
