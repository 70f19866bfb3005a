// Watchers of entities. A hook runs inside the change that causes it, unless it first offers the
// notification to the watcher's activity, where changes pile up into one later replay.
#pragma once

#include <list>

#include "platform/vek/Ptr.h"
#include "platform/vek/String.h"

namespace Vek {

class ActivityConfig;
class ActivitySm;
class Entity;

using AttributeId = std::int32_t;

inline constexpr AttributeId noAttribute = 0;
inline constexpr AttributeId severalAttributes = -1;
inline constexpr AttributeId allAttributes = -2;

// A watcher hears its entity while it is both registered and active. It starts active.
class PtrInterface::NotifieeConst : public PtrInterface {
 public:
  // The options of a stream adapter.
  using Vek_BitSet = std::uint32_t;

  // Anything but an entity of the watched type counts as none.
  virtual void notifierIs(Ptr<PtrInterface const> const& object);
  Entity const* rawNotifier() const { return notifier_.get(); }
  Name name() const;

  bool isRegisteredNotifiee() const { return registered_ && hasNotificationActive(); }
  void isRegisteredNotifieeIs(bool on);
  void hasNotificationActiveIs(bool on) override;
  void vekDoZombieReactors(bool on) override;
  virtual bool listening() const { return list_ != nullptr; }

  // Who acts on what this watcher hears: itself, unless it only stands in for another.
  Ptr<NotifieeConst> vekReactor() const { return vekRawReactor(); }
  virtual NotifieeConst* vekRawReactor() const { return const_cast<NotifieeConst*>(this); }
  virtual bool isStreamAdapter() const { return false; }

  // A weak watcher does not keep its entity alive.
  void isWeakReferenceIs(bool on);

  Ptr<ActivityConfig> const& vekFwkActivity() const { return activity_; }
  void vekFwkActivityIs(Ptr<ActivityConfig> const& activity);
  ActivitySm* actsm() const;

  // Offers a notification to the activity. False: there is none, or this is its replay, so the
  // hook must act now. `keyCount` counts the keys that wait for a collection.
  bool vekOnAttribute(AttributeId id, std::uint8_t* keyCount = nullptr);
  AttributeId pendingAttribute() const { return pending_; }
  void pendingAttributeIs(AttributeId id) { pending_ = id; }

  // Replays what is pending. Watchers with deferrable hooks override it.
  virtual void handleNotification(ActivityConfig* activity);

  // A change for which this watcher's class has no hook.
  virtual void onChange(AttributeId) {}
  virtual void onZeroReferences() {}
  // Called while the exception from one of this watcher's hooks is being handled.
  virtual void onNotificationException(AttributeId id);

 protected:
  NotifieeConst();
  ~NotifieeConst() override;

  // Lets the next hook of a replay through; changes that a hook causes are deferred as usual.
  void redispatch(ActivitySm* sm) { replaying_ = sm != nullptr; }
  // Ends a replay. `unserved`: no hook of the watcher stands for `id`.
  void handleDefault(ActivityConfig* activity, AttributeId id, bool unserved);

  virtual void listeningChanged() {}

  // True for a watcher that must hear a change before the others can react to it.
  virtual bool hearsFirst() const { return false; }

 private:
  friend ActivitySm;
  friend Entity;
  using List = std::list<NotifieeConst*>;

  // No hook may reach a watcher that is half destroyed.
  void zeroReferencesIs(bool) override { leaveList(); }

  void updateListening();
  void leaveList();
  void enqueue();
  void deliver();

  BackPtr<Entity const> notifier_;
  Ptr<Entity const> keptAlive_;
  Ptr<ActivityConfig> activity_;
  List* list_ = nullptr;
  List::iterator position_;
  AttributeId pending_ = noAttribute;
  bool registered_ = false;
  bool weak_ = false;
  bool queued_ = false;
  bool replaying_ = false;
};

// The base of an entity class's `NotifieeConst`, which adds a hook per attribute.
template <class T, class Base = PtrInterface::NotifieeConst>
class NotifieeOf : public Base {
 public:
  using Watched = T const;

  Ptr<Watched> notifier() const { return static_cast<Watched*>(this->rawNotifier()); }
  void notifierIs(Ptr<PtrInterface const> const& object) override {
    Base::notifierIs(dynamicCast<Watched>(object));
  }
};

// An entity class's `Notifiee`: the watcher for those who also write the entity.
template <class T>
class WritingNotifiee : public T::NotifieeConst {
 public:
  using Watched = T;

  Ptr<T> notifier() const { return const_cast<T*>(static_cast<T const*>(this->rawNotifier())); }
};

}  // namespace Vek
