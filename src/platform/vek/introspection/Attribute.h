// What the generic operations do to each kind of attribute. An attribute is made from its class's
// own accessors, so a generic write has the effects that the class's own has; everything that can
// be refused is refused before any of them runs.
//
// A client may hold an object after its owner has let go of it. Asking it is harmless; changing it
// could act on hardware that another object drives now. So once this layer's checks of a request
// have been made, an accessor or method that can change its object (one that is not const) is left
// undone for an object that no longer serves its owner, and the request comes back empty. A request
// that this layer refuses so fails for it as it would for a live object; the checks that the member
// function makes itself are not reached, since it does not run.
#pragma once

#include <array>
#include <tuple>

#include "platform/vek/introspection/GenericIf.h"

namespace Vek {

// The type name is only ever shown to clients.
struct Parameter {
  char const* name;
  char const* typeName;
};

template <std::size_t count>
using Parameters = std::array<Parameter, count>;

// The name under which every collection takes its key.
inline constexpr char const* keyParameter = "name";

struct Attribute {
  struct Request {
    PtrInterface& object;
    bool isConst;
    GenericIf const* key;
    GenericIf const* value;
    Name const& attribute;
  };

  enum class Kind { single, method, collection };
  using Operation = std::function<Ptr<GenericIf>(Request const&)>;
  // Starts at the member under `key`, at the end if there is none, and at the first without a key.
  using Walk = std::function<std::unique_ptr<GenericIf::IteratorState>(
      PtrInterface& object, bool isConst, Name const* key)>;

  Attribute(Kind attributeKind, AttributeId attributeId, Name attributeName)
      : kind(attributeKind), id(attributeId), name(std::move(attributeName)) {}

  Ptr<GenericIf> perform(GenericIf::AttributeOp::OpId op, Request const& request) const;

  Kind kind;
  AttributeId id;
  Name name;
  // An operation that is left empty is not supported.
  Operation get, count, version, hasKey, set, del;
  Walk walk;
};

// Reads a list of arguments from first to last.
class ArgumentReader {
 public:
  explicit ArgumentReader(GenericIf const* list);

  template <class T>
  T next(Parameter const& parameter) {
    return unwrap<T>(nextElement(parameter), parameter.name);
  }
  void requireEnd(String8 const& callee) const;

 private:
  GenericIf const* nextElement(Parameter const& parameter);

  Ptr<GenericIf::List const> list_;
  std::size_t position_ = 0;
};

// The parts of the type of a member function.
template <class Function>
struct Signature;
template <class R, class C, class... Args>
struct Signature<R (C::*)(Args...)> {
  using Result = std::remove_cvref_t<R>;
  using Class = C;
  using Arguments = std::tuple<std::remove_cvref_t<Args>...>;
  static constexpr bool onlyLooks = false;
};
template <class R, class C, class... Args>
struct Signature<R (C::*)(Args...) const> : Signature<R (C::*)(Args...)> {
  static constexpr bool onlyLooks = true;
};

template <class Function>
using ResultOf = typename Signature<Function>::Result;

namespace Operations {

// Whether the request's object still serves its owner. A refusal is traced.
bool mayChange(Attribute::Request const& request);

// Calls a member function on the request's object, and wraps its result if it has one. Its
// arguments have been read, so nothing but the call itself is left.
template <class Function, class... Args>
Ptr<GenericIf> invoke(Function function, Attribute::Request const& request, Args const&... args) {
  if constexpr (!Signature<Function>::onlyLooks) {
    if (!mayChange(request)) return nullptr;
  }
  auto& object = static_cast<typename Signature<Function>::Class&>(request.object);
  if constexpr (std::is_void_v<ResultOf<Function>>) {
    (object.*function)(args...);
    return nullptr;
  } else {
    return wrap((object.*function)(args...), request.isConst);
  }
}

template <class Function>
Attribute::Operation withoutArgument(Function function) {
  return [function](Attribute::Request const& request) { return invoke(function, request); };
}

template <class Function>
Attribute::Operation withKey(Function function) {
  return [function](Attribute::Request const& request) {
    return invoke(function, request, unwrap<Name>(request.key, keyParameter));
  };
}

// A write has no result, whatever its mutator returns.
template <class Function>
Attribute::Operation withValue(Function function) {
  using Value = std::tuple_element_t<0, typename Signature<Function>::Arguments>;
  return [function](Attribute::Request const& request) {
    invoke(function, request, unwrap<Value>(request.value, request.attribute));
    return Ptr<GenericIf>();
  };
}

// `list` says whether the request's key or its value carries the arguments.
template <class Function, std::size_t count>
Attribute::Operation withArguments(Function function, Parameters<count> const& parameters,
                                   GenericIf const* Attribute::Request::*list) {
  using Arguments = typename Signature<Function>::Arguments;
  static_assert(std::tuple_size_v<Arguments> == count, "every parameter needs a name");

  return [=](Attribute::Request const& request) {
    ArgumentReader reader(request.*list);
    return [&]<std::size_t... index>(std::index_sequence<index...>) {
      // Unlike the arguments of a call, what stands between braces is read in order.
      [[maybe_unused]] Arguments const arguments{
          reader.next<std::tuple_element_t<index, Arguments>>(parameters[index])...};
      reader.requireEnd(request.attribute);
      return invoke(function, request, std::get<index>(arguments)...);
    }
    (std::make_index_sequence<count>());
  };
}

// A collection may hold its members through reactors or holders, which a client never sees.
template <class Element>
auto memberOf(Ptr<Element> const& element) {
  if constexpr (requires { element->notifier(); }) {
    return element->notifier();
  } else if constexpr (requires { element->held(); }) {
    return element->held();
  } else {
    return element;
  }
}

template <class Iterator>
class MapWalk final : public GenericIf::IteratorState {
 public:
  MapWalk(PtrInterface const& owner, bool isConst, Iterator position)
      : owner_(&owner), isConst_(isConst), position_(std::move(position)) {}

  std::unique_ptr<IteratorState> clone() const override { return std::make_unique<MapWalk>(*this); }
  bool atMember() const override { return static_cast<bool>(position_); }
  void advance() override { ++position_; }
  Name key() const override { return (*position_)->fwkKey(); }
  Ptr<GenericIf> member() const override { return wrap(memberOf(*position_), isConst_); }

 private:
  Ptr<PtrInterface const> owner_;
  bool isConst_;
  Iterator position_;
};

}  // namespace Operations

template <class Value>
Attribute constantAttribute(AttributeId id, Name const& name, Value const& value) {
  Attribute attribute(Attribute::Kind::single, id, name);
  attribute.get = [value](auto const& request) { return wrap(value, request.isConst); };
  return attribute;
}

template <class Get>
Attribute readOnlyAttribute(AttributeId id, Name const& name, Get get) {
  static_assert(Signature<Get>::onlyLooks, "a read is answered for every object, so it looks only");
  Attribute attribute(Attribute::Kind::single, id, name);
  attribute.get = Operations::withoutArgument(get);
  return attribute;
}

template <class Get, class Set>
Attribute storedAttribute(AttributeId id, Name const& name, Get get, Set set) {
  auto attribute = readOnlyAttribute(id, name, get);
  attribute.set = Operations::withValue(set);
  return attribute;
}

template <class Get, class Create, class Del, std::size_t count>
Attribute childAttribute(AttributeId id, Name const& name, Get get, Create create, Del del,
                         Parameters<count> const& parameters) {
  auto attribute = readOnlyAttribute(id, name, get);
  attribute.set = Operations::withArguments(create, parameters, &Attribute::Request::value);
  attribute.del = Operations::withoutArgument(del);
  return attribute;
}

template <class Method, std::size_t count>
Attribute methodAttribute(AttributeId id, Name const& name, Method method,
                          Parameters<count> const& parameters) {
  Attribute attribute(Attribute::Kind::method, id, name);
  attribute.get = Operations::withArguments(method, parameters, &Attribute::Request::key);
  return attribute;
}

// `set` files an object in the collection, or builds a member from a list of arguments.
template <class Map, class Del>
Attribute collectionAttribute(AttributeId id, Name const& name, Map map, Attribute::Operation set,
                              Del del) {
  using Request = Attribute::Request;
  auto const members = [map](PtrInterface & object) -> auto const& {
    return (static_cast<typename Signature<Map>::Class&>(object).*map)();
  };
  auto const find = [members](Request const& request) {
    return members(request.object).find(unwrap<Name>(request.key, keyParameter));
  };

  Attribute attribute(Attribute::Kind::collection, id, name);
  attribute.get = [find](Request const& request) {
    auto const found = find(request);
    return found ? wrap(Operations::memberOf(*found), request.isConst) : nullptr;
  };
  attribute.hasKey = [find](Request const& request) {
    return wrap(static_cast<bool>(find(request)), request.isConst);
  };
  attribute.count = [members](Request const& request) {
    return wrap(members(request.object).size(), request.isConst);
  };
  attribute.version = [members](Request const& request) {
    return wrap(members(request.object).version(), request.isConst);
  };
  attribute.set = std::move(set);
  attribute.del = Operations::withKey(del);
  attribute.walk = [members](PtrInterface& object, bool isConst, Name const* key) {
    auto first = key ? members(object).find(*key) : members(object).begin();
    return std::make_unique<Operations::MapWalk<decltype(first)>>(object, isConst, first);
  };
  return attribute;
}

}  // namespace Vek
