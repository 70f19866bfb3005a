// The descriptors and generic interfaces of values: numbers, texts, addresses and enumerations.
#pragma once

#include "platform/vek/Enumeration.h"
#include "platform/vek/introspection/GenericIf.h"

namespace Vek {

// A value's only attribute, which reads as a copy of the value whatever the operation.
inline constexpr AttributeId valueAttributeId = 1;
inline constexpr char const* valueAttributeName = "value";

template <class Value>
class ValueIf final : public GenericIf {
 public:
  ValueIf(Value const& value, bool isConst) : GenericIf(isConst) { valIs(value); }

  VekType* type() const override { return typeOf<Value>(); }

  void* voidPtrIs(VekType const* wanted) const override {
    // The address goes out untyped, so only this exact descriptor will do. The error names the
    // type that the value has, not the one asked for.
    if (wanted != type()) throwTypeException(type()->name());
    return const_cast<Value*>(&value_);
  }

  AttributeId attributeId(String8 const& name) const override {
    return name == valueAttributeName ? valueAttributeId : GenericIf::attributeId(name);
  }

  Ptr<GenericIf> attributeOp(AttributeOp const& op, Ptr<GenericIf const> const& key,
                             Ptr<GenericIf> const& value) override {
    if (op.attributeId != valueAttributeId) return GenericIf::attributeOp(op, key, value);
    // The copy can be written even when this interface is const, since a change to it cannot reach
    // value_.
    return make<ValueIf>(value_, false);
  }

  String8 strRep() const override {
    if constexpr (NamedEnum<Value>) {
      return valueToStrep(value_);
    } else if constexpr (std::is_base_of_v<String8, Value>) {
      return "'" + value_ + "'";
    } else if constexpr (std::is_floating_point_v<Value>) {
      // Twelve significant digits turn 0.1 into 0.1 and not 0.10000000000000001, but a value that
      // needs more digits does not come back exactly from its text.
      return format("%.12g", value_);
    } else if constexpr (std::is_integral_v<Value>) {
      // Small integers are promoted first, so a U8 of 65 gives 65 and not a letter, and true gives
      // 1.
      return std::to_string(value_);
    } else {
      return value_.stringValue();
    }
  }

  Ptr<GenericIf> clone() const override { return make<ValueIf>(value_, isConst()); }

  void valIs(Value const& value) { value_ = value; }

 private:
  Value value_{};
};

template <class Value>
class ValueType : public VekType {
 public:
  explicit ValueType(Name name) : VekType(std::move(name), nullptr) {
    // The entry's type is this descriptor itself, because reading the attribute gives another
    // interface of the same type.
    attrNode().attrIs(valueAttributeName, this, nullptr, nullptr, {}, valueAttributeId);
  }

  using VekType::genericIf;
  Ptr<GenericIf> genericIf(void const* value, bool isConst) const override {
    // A null address gives a default value, such as 0 for a number. Any other must point to a
    // Value, as the cast checks nothing.
    return make<ValueIf<Value>>(value ? *static_cast<Value const*>(value) : Value{}, isConst);
  }
};

template <NamedEnum E>
class EnumType final : public ValueType<E> {
 public:
  EnumType() : ValueType<E>(enumeration(E{}).name) {}

  using ValueType<E>::genericIf;
  Ptr<GenericIf> genericIf(String8 const& text, bool isConst) const override {
    return make<ValueIf<E>>(strepToValue<E>(text), isConst);
  }
};

// The one descriptor of a value type of the platform's.
template <class Value>
VekType* valueType(char const* name) {
  // The name counts only in the first call for a Value; later calls get the descriptor made then.
  static auto* const type = newType<ValueType<Value>>(name);
  return type;
}
template <NamedEnum E>
VekType* valueType() {
  static auto* const type = newType<EnumType<E>>();
  return type;
}

}  // namespace Vek
