// Named objects that tell their watchers of every change.
#pragma once

#include <functional>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/vek/Collections.h"
#include "platform/vek/Exception.h"
#include "platform/vek/Notifiee.h"

namespace Vek {

namespace NboAttrLog {
class In;
class Out;
}  // namespace NboAttrLog

// Runs one hook. The watcher may drop itself in it, and what it throws goes back to it alone.
template <class Hook>
void runHook(PtrInterface::NotifieeConst& watcher, AttributeId id, Hook const& hook) {
  Ptr const alive(&watcher);
  Expect const expect(ExceptionId::any);
  try {
    hook();
  } catch (...) {
    watcher.onNotificationException(id);
  }
}

class Entity : public PtrInterface {
 public:
  class VekNboAttrLogSa;

  static constexpr AttributeId zeroReferencesId = 5;

  explicit Entity(Name name) : name_(std::move(name)) {}

  static VekType* _fwkType();
  VekType* fwkType() const override { return _fwkType(); }
  // The name of an attribute of this entity's class or of one of its bases.
  String8 attributeString(AttributeId id) const;

  Name const& name() const { return name_; }
  String8 fullName() const;
  Ptr<Entity> parent() const { return parent_.lock(); }
  void parentIs(Ptr<Entity> const& parent) { parent_ = parent.get(); }
  std::uint32_t version() const { return version_; }

  // The attribute log finds, attaches and removes the entity's stream adapter for an output here.
  virtual bool vekHasAttrLogInterface() const { return false; }
  virtual Ptr<VekNboAttrLogSa> vekNboAttrLogSa(Ptr<NboAttrLog::Out const> const& out) const;
  virtual Ptr<VekNboAttrLogSa> vekNboAttrLogSa(Ptr<NboAttrLog::Out const> const& out);
  virtual Ptr<VekNboAttrLogSa> vekNboAttrLogSaForMsgChannel(
      Ptr<VekNboAttrLogSa> const& adapter) const;
  virtual Ptr<VekNboAttrLogSa> vekNboAttrLogSaIs(NotifieeConst::Vek_BitSet options,
                                                 std::uint32_t number,
                                                 Ptr<NboAttrLog::Out> const& out,
                                                 PtrInterface* owner);
  virtual Ptr<VekNboAttrLogSa> vekNboAttrLogSaDel(Ptr<NboAttrLog::Out> const& out);
  // How many values its stream adapters have begun to send.
  std::uint32_t streamCounter() const { return streamCounter_; }
  void streamCounterInc() { ++streamCounter_; }

 protected:
  ~Entity() override;

  void versionInc() { ++version_; }

  // A whole setter: stores a value that differs, raises the version and notifies.
  template <class Value, class... Hook>
  void update(Value& field, std::type_identity_t<Value> const& value, AttributeId id,
              Hook... hook) {
    if (field == value) return;
    field = value;
    versionInc();
    notify(id, hook...);
  }

  void notify(AttributeId id) const {
    forEachWatcher(id, [id](NotifieeConst& watcher) { watcher.onChange(id); });
  }
  template <class Watcher>
  void notify(AttributeId id, void (Watcher::*hook)()) const {
    notifyTyped<Watcher>(id, [hook](Watcher& watcher) { (watcher.*hook)(); });
  }
  // The key is a copy because a watcher may remove the member that it came from.
  template <class Watcher, class Key>
  void notifyKey(AttributeId id, void (Watcher::*hook)(Key const&),
                 std::type_identity_t<Key> key) const {
    notifyTyped<Watcher>(id, [&](Watcher& watcher) { (watcher.*hook)(key); });
  }

  // Watchers that join during the pass are not called, nor are those that have left by their turn.
  template <class Call>
  void forEachWatcher(AttributeId id, Call const& call) const {
    if (watchers_.empty()) return;
    Ptr const alive(this);
    std::vector<BackPtr<NotifieeConst>> const snapshot(watchers_.begin(), watchers_.end());
    for (auto const& entry : snapshot) {
      auto* const watcher = entry.get();
      if (!watcher || watcher->list_ != &watchers_) continue;
      watcher->replaying_ = false;  // A change that a replay causes is not part of that replay.
      runHook(*watcher, id, [&] { call(*watcher); });
    }
  }

  NotifieeConst::List const& watchers() const { return watchers_; }
  virtual void watchersChanged() const {}

 private:
  friend NotifieeConst;
  template <class, class, class>
  friend class Members;

  template <class Watcher, class Call>
  void notifyTyped(AttributeId id, Call const& call) const {
    forEachWatcher(id, [&](NotifieeConst& watcher) {
      auto* const typed = dynamic_cast<Watcher*>(&watcher);
      typed ? call(*typed) : watcher.onChange(id);
    });
  }

  Name name_;
  BackPtr<Entity> parent_;
  std::uint32_t version_ = 0;
  std::uint32_t streamCounter_ = 0;
  mutable NotifieeConst::List watchers_;
};

// The name of a class with its namespaces, and the descriptor that goes by it.
Name fullNameOf(std::type_info const& cppType);
VekType* platformType(std::type_info const& cppType, VekType* base);

// Gives a class of the platform a descriptor, so that its objects can pass through generic
// interfaces and be told from those of other classes.
template <class Self, class Base = Entity>
class Typed : public Base {
 public:
  using Base::Base;

  static VekType* _fwkType() {
    static auto* const type = platformType(typeid(Self), Base::_fwkType());
    return type;
  }
  VekType* fwkType() const override { return _fwkType(); }
};

// The text form of a reference to an entity.
String8 valueToStrepOfRawPtr(Entity const* entity);

// A collection of an entity whose watchers hear of each member by name, and of clear() as a whole.
template <class Member, class Watcher, class Order = ByHash>
class Members : private NameMap<Member, Order> {
  using Map = NameMap<Member, Order>;

 public:
  Members(Entity& owner, AttributeId id, void (Watcher::*onMember)(Name const&),
          void (Watcher::*onAll)())
      : owner_(owner), id_(id), onMember_(onMember), onAll_(onAll) {}

  using Map::begin, Map::end, Map::empty, Map::size, Map::operator();

  void insert(Ptr<Member> const& member) {
    if (Map::insert(member)) owner_.notifyKey(id_, onMember_, member->name());
  }
  void erase(Name const& name) {
    if (auto const member = Map::erase(name)) owner_.notifyKey(id_, onMember_, member->name());
  }
  void clear() {
    Map::clear();
    owner_.notify(id_, onAll_);
  }

 private:
  Entity& owner_;
  AttributeId id_;
  void (Watcher::*onMember_)(Name const&);
  void (Watcher::*onAll_)();
};

// Calls a function, at once, for every change of an entity of any type.
class Observer : public PtrInterface::NotifieeConst {
 public:
  Observer(Ptr<Entity const> const& entity, std::function<void(AttributeId)> callback);
  void onChange(AttributeId id) override { callback_(id); }

 private:
  std::function<void(AttributeId)> callback_;
};

}  // namespace Vek
