// A client of the generic interfaces, which knows attributes by their names alone.
#pragma once

#include "model/Registration.h"
#include "platform/vek/introspection/IntrospectionReactor.h"
#include "platform/vek/introspection/ObjectIf.h"
#include "support/AgentTest.h"

namespace Testing {

using If = Vek::Ptr<Vek::GenericIf>;
using Op = Vek::GenericIf::AttributeOp;
using enum Op::OpId;
using Vek::wrap;

inline constexpr bool asConst = true;

// This program loads the library before it can switch introspection on, so it registers afterwards.
inline void registerModel() {
  Vek::IntrospectionReactor::global()->activeIs(true);
  Bayward::vekInitBayward();
  Bayward::vekInitUpgradableFpgaSm();
}

class IntrospectionTest : public AgentTest {
 protected:
  IntrospectionTest() { registerModel(); }
};

inline If name(char const* text) { return wrap(Vek::Name(text)); }
inline If text(char const* text) { return wrap(Vek::String8(text)); }
inline If list(Vek::GenericIf::List::Elements elements = {}) {
  return Vek::make<Vek::GenericIf::List>(std::move(elements));
}

inline If perform(If const& object, char const* attribute, Op::OpId op, If const& key = nullptr,
                  If const& value = nullptr) {
  return object->attributeOp({object->attributeId(attribute), op}, key, value);
}
inline If get(If const& object, char const* attribute, If const& key = nullptr) {
  return perform(object, attribute, opGet, key);
}
inline If set(If const& object, char const* attribute, If const& value) {
  return perform(object, attribute, opSet, nullptr, value);
}
inline If call(If const& object, char const* method, Vek::GenericIf::List::Elements args = {}) {
  return get(object, method, list(std::move(args)));
}

// What a client could ask of an agent's root to set card handling going again: mount, and build a
// configuration reactor from what the root holds.
inline void askToStartAgain(If const& root) {
  call(root, "doInit");
  call(root, "doMountsComplete", {wrap(Statra::mountSuccess_), get(root, "entityManager")});
  set(root, "reactor",
      list({get(root, "config"), get(root, "status"), get(root, "powerFuse"),
            get(root, "powerFuseEjector"), get(root, "pciDeviceStatusDir"),
            get(root, "entityManager"), get(root, "modularSystemConfigSlot")}));
}

template <class T>
T as(Vek::Ptr<Vek::GenericIf const> const& genericIf) {
  return Vek::unwrap<T>(genericIf.get(), "a test's value");
}

// The kind and the text of the framework error that `action` raises.
template <class Action>
std::string refusalOf(Action const& action) {
  try {
    action();
    return "none";
  } catch (Vek::ConstException const& error) {
    return std::string("const: ") + error.what();
  } catch (Vek::BadIndexAttrException const& error) {
    return std::string("index: ") + error.what();
  } catch (Vek::TypeException const& error) {
    return std::string("type: ") + error.what();
  } catch (Vek::GenericIf::OpNotSupportedException const& error) {
    return "op " + std::to_string(error.op) + ": " + error.what();
  } catch (Vek::UnknownArgException const& error) {
    return std::string("surplus: ") + error.what();
  } catch (Vek::UnknownAttrException const& error) {
    return std::string("unknown: ") + error.what();
  } catch (Vek::ConversionException const& error) {
    return std::string("conversion: ") + error.what();
  } catch (Vek::RangeException const& error) {
    return std::string("range: ") + error.what();
  }
}

}  // namespace Testing
