// Nested reactors: the watchers through which an owner hears the entities that it follows, and the
// slots and collections that hold them.
#pragma once

#include "platform/vek/Activity.h"

namespace Vek {

// Building a reactor runs nothing. Pointing it at another entity runs its handler once. A reactor
// calls nothing once its owner has let go of it, has gone, or no longer serves.
template <class OwnerType, class Base>
class Reactor : public Base {
 public:
  using Owner = OwnerType;
  using Watched = typename Base::Watched;

  Reactor(Ptr<ActivityConfig> const& activity, Ptr<Watched> const& entity, Owner* owner)
      : owner_(owner) {
    Base::notifierIs(entity);
    this->vekFwkActivityIs(activity);
    this->isRegisteredNotifieeIs(true);
  }

  Name fwkKey() const { return this->name(); }
  void ownerIs(Owner* owner) { owner_ = owner; }

  void notifierIs(Ptr<PtrInterface const> const& object) override {
    auto const entity = dynamicCast<Watched const>(object);
    if (entity == this->notifier()) return;
    Ptr const alive(this);
    Base::notifierIs(entity);
    if (entity) handleNewNotifier();
    this->isRegisteredNotifieeIs(true);
  }

  // Silences the reactor for good; somebody else may still hold it.
  void vekRetire() override {
    ownerIs(nullptr);
    Base::vekRetire();
  }

 protected:
  // The key of a collection's latest deferred change, and whether it is the only one that waits.
  template <class Key>
  struct PendingKey {
    Key key;
    std::uint8_t count = 0;
  };

  // One deferrable hook in replay(). It is told whether everything is to be looked at anew.
  template <class Run>
  struct Hook {
    AttributeId id;
    Run run;
  };

  virtual void handleNewNotifier() = 0;

  // Counted, so that a handler may cause its own object's removal.
  Ptr<Owner> owner() const { return owner_.lock(); }

  // An owner that no longer serves hears nothing, whatever still reaches its reactors. Its answer
  // is the only question: an owner marks its reactors when it stops serving, a reactor that it lets
  // go of forgets it, and the handler that a first attachment runs comes before any mark.
  template <class Handler, class... Args>
  void react(Handler handler, Args const&... args) const {
    auto const target = owner();
    if (target && target->vekInService()) std::invoke(handler, *target, args...);
  }

  // The body of a deferrable hook.
  template <class Handler>
  void deferOrReact(AttributeId id, Handler handler) {
    if (!this->vekOnAttribute(id)) react(handler);
  }
  template <class Key>
  void deferOrReact(AttributeId id, PendingKey<Key>& pending, Key const& key,
                    void (Owner::*handler)(Key const&)) {
    bool const counted = std::exchange(pending.key, key) == key && pending.count > 0;
    if (!this->vekOnAttribute(id, counted ? nullptr : &pending.count)) react(handler, key);
  }

  template <class Self>
  auto hook(AttributeId id, void (Self::*onAttribute)()) {
    auto const run = [this, onAttribute](bool) { (static_cast<Self*>(this)->*onAttribute)(); };
    return Hook<decltype(run)>{id, run};
  }

  // One waiting key is replayed as itself; for several, only the hook without a key can stand.
  template <class Self, class Key>
  auto hook(AttributeId id, PendingKey<Key>& pending, void (Self::*onKey)(Key const&),
            void (Self::*onAnyKey)()) {
    auto const run = [=, self = static_cast<Self*>(this), &pending](bool everything) {
      auto const [key, count] = std::exchange(pending, {});
      if (everything || count > 1) return (self->*onAnyKey)();
      if (count == 1) (self->*onKey)(key);
    };
    return Hook<decltype(run)>{id, run};
  }

  // The body of handleNotification, given every deferrable hook in order.
  template <class... Hooks>
  void replay(ActivityConfig* activity, Hooks const&... hooks) {
    auto const id = this->pendingAttribute();
    this->pendingAttributeIs(noAttribute);
    if (id == severalAttributes || id == allAttributes) {
      // Each hook stands for a change of its own, which another's exception must not lose.
      auto const replayOne = [&](auto const& one) {
        runHook(*this, one.id, [&] { one.run(id == allAttributes); });
        this->redispatch(this->actsm());
      };
      (replayOne(hooks), ...);
      return this->handleDefault(activity, id, false);
    }
    bool const served = ((hooks.id == id && (hooks.run(false), true)) || ...);
    if (!served) this->handleDefault(activity, id, true);
  }

 private:
  BackPtr<Owner> owner_;
};

template <class Owner>
Owner ownerOf(void (Owner::*)());

// A reactor that calls one handler of its owner for one attribute. It is deferred when its owner
// has an activity. A class derived from it only overrides the attribute's hook to call changed().
template <class Base, AttributeId id, auto handler>
class AttributeReactor : public Reactor<decltype(ownerOf(handler)), Base> {
 public:
  using AttributeReactor::Reactor::Reactor;

  void handleNotification(ActivityConfig* activity) override {
    this->replay(activity, this->hook(id, &AttributeReactor::changed));
  }

 protected:
  void changed() { this->deferOrReact(id, handler); }

 private:
  void handleNewNotifier() override { this->react(handler); }
};

template <auto handler>
class ClockReactor : public AttributeReactor<Clock::NotifieeConst, Clock::timeId, handler> {
 public:
  using ClockReactor::AttributeReactor::AttributeReactor;
  void onTime() override { this->changed(); }
};

// Whether attaching an empty slot counts as pointing a reactor at another entity.
enum class FirstAttachment { isSilent, runsHandler };

// An owner's attribute whose entity is held through a reactor. There is no reactor without one.
template <class R, FirstAttachment firstAttachment = FirstAttachment::isSilent>
class ReactorSlot {
 public:
  ReactorSlot() = default;
  ReactorSlot(ReactorSlot const&) = delete;
  ReactorSlot& operator=(ReactorSlot const&) = delete;
  ~ReactorSlot() { detach(); }

  explicit operator bool() const { return reactor_ != nullptr; }
  R* operator->() const { return reactor_.get(); }
  R& operator*() const { return *reactor_; }

  auto entity() const { return reactor_ ? reactor_->notifier() : nullptr; }

  // Puts a new reactor into the slot. No handler runs.
  template <class Owner, class Watched>
  Ptr<R> create(Owner& owner, Ptr<Watched> const& entity) {
    detach();
    return reactor_ = make<R>(owner.vekFwkActivity(), entity, &owner);
  }

  template <class Owner, class Watched>
  void attach(Owner& owner, Ptr<Watched> const& entity) {
    if (entity == this->entity()) return;
    if (!entity) return static_cast<void>(detach());

    Ptr const alive(&owner);  // The handler may cause its removal.
    bool const silent = firstAttachment == FirstAttachment::isSilent;
    auto const reactor = reactor_ ? reactor_ : create(owner, silent ? entity : nullptr);
    reactor->notifierIs(entity);
    if (reactor == reactor_) reactor->vekDoZombieReactors(owner.vekMarkedForDeletion());
  }

  // Returns the entity that was watched.
  auto detach() {
    auto const watched = entity();
    if (auto const reactor = std::exchange(reactor_, nullptr)) reactor->vekRetire();
    return watched;
  }

 private:
  Ptr<R> reactor_;
};

// An owner's collection of entities, each held through a reactor under the entity's name.
template <class R>
class ReactorMap : private HashMap<R> {
  using Map = HashMap<R>;

 public:
  using Map::begin, Map::end, Map::find, Map::empty, Map::size, Map::version;
  using typename Map::IteratorConst;

  ~ReactorMap() { detachAll(); }

  auto entity(Name const& name) const {
    auto const reactor = Map::operator()(name);
    return reactor ? reactor->notifier() : nullptr;
  }

  // No handler runs.
  template <class Owner, class Watched>
  Ptr<R> create(Owner& owner, Ptr<Watched> const& entity) {
    detach(entity->name());
    auto reactor = make<R>(owner.vekFwkActivity(), entity, &owner);
    Map::insert(reactor);
    return reactor;
  }

  template <class Owner, class Watched>
  void attach(Owner& owner, Ptr<Watched> const& entity) {
    Ptr const alive(&owner);  // The handler may cause its removal.
    auto reactor = Map::operator()(entity->name());
    if (!reactor) reactor = create(owner, entity);
    reactor->notifierIs(entity);
    if (reactor == Map::operator()(entity->name())) {
      reactor->vekDoZombieReactors(owner.vekMarkedForDeletion());
    }
  }

  // Returns the entity that was watched.
  auto detach(Name const& name) {
    auto const watched = entity(name);
    if (auto const reactor = Map::erase(name)) reactor->vekRetire();
    return watched;
  }

  void detachAll() {
    for (auto reactor = begin(); reactor; ++reactor) detach(reactor.key());
  }
};

// Calls `visit` with every reactor of the given slots and collections, in their order.
template <class Visit, class... Holders>
void forEachReactorOf(Visit const& visit, Holders const&... holders) {
  auto const visitHolder = [&](auto const& holder) {
    if constexpr (requires { holder.begin(); }) {
      for (auto const& reactor : holder) visit(*reactor);
    } else if (holder) {
      visit(*holder);
    }
  };
  (visitHolder(holders), ...);
}

// The base of an owner. It passes its two switches on to the reactors that forEachReactor lists.
class ReactorOwner : public PtrInterface {
 public:
  void hasNotificationActiveIs(bool on) override {
    if (on == hasNotificationActive()) return;
    PtrInterface::hasNotificationActiveIs(on);
    forEachReactor([on](auto& reactor) { reactor.hasNotificationActiveIs(on); });
  }

  void vekDoZombieReactors(bool on) override {
    if (on == vekMarkedForDeletion()) return;
    forEachReactor([on](auto& reactor) { reactor.vekDoZombieReactors(on); });
    vekMarkedForDeletionIs(on);
  }

  // Without an activity, an owner's reactors hear every change at once.
  Ptr<ActivityConfig> vekFwkActivity() const { return nullptr; }

 protected:
  using ReactorVisitor = std::function<void(NotifieeConst&)>;
  virtual void forEachReactor(ReactorVisitor const& visit) const = 0;
};

// Builds an owner and switches it on, which its constructor cannot do yet.
template <class T, class... Args>
Ptr<T> makeActive(Args&&... args) {
  auto object = make<T>(std::forward<Args>(args)...);
  object->hasNotificationActiveIs(true);
  return object;
}

// The type of an owner class's factory, which is called with the constructor's arguments.
template <class T>
struct Factory {
  template <class... Args>
  Ptr<T> operator()(Args const&... args) const {
    return makeActive<T>(args...);
  }
};

// Takes an owned child away and retires it; somebody else may still hold it.
template <class T>
Ptr<T> takeChild(Ptr<T>& slot) {
  auto child = std::exchange(slot, nullptr);
  if (child) child->vekRetire();
  return child;
}

// Keeps an owned child that was built from the same arguments, and otherwise replaces it. The new
// child is complete before the old one goes.
template <class T, class... Args>
Ptr<T> reuseOrReplaceChild(Ptr<T>& slot, Factory<T> factory, Args const&... args) {
  if (slot && slot->builtFrom(args...)) return slot;
  auto child = factory(args...);
  takeChild(slot);
  return slot = child;
}

}  // namespace Vek
