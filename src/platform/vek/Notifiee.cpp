/*
 * Decides when a watcher stands in its entity's list, and merges deferred changes into one replay.
 * The setters for entity, registration and activity switch lead to updateListening(), which joins
 * or leaves the list. A hook offers its change to vekOnAttribute(), which notes it in `pending_`
 * and queues the watcher with its activity; deliver() later runs handleNotification() to replay
 * it.
 */
#include "platform/vek/Notifiee.h"

#include <limits>

#include "platform/vek/Activity.h"
#include "platform/vek/Trace.h"

namespace Vek {

using NotifieeConst = PtrInterface::NotifieeConst;

NotifieeConst::NotifieeConst() { PtrInterface::hasNotificationActiveIs(true); }

NotifieeConst::~NotifieeConst() { leaveList(); }

Name NotifieeConst::name() const { return rawNotifier() ? rawNotifier()->name() : Name(); }

void NotifieeConst::notifierIs(Ptr<PtrInterface const> const& object) {
  auto const entity = dynamicCast<Entity const>(object);
  if (entity.get() == rawNotifier()) return;
  // Leaving comes before `notifier_` changes, because leaveList() tells the entity found there
  // that its watchers changed.
  leaveList();
  notifier_ = entity.get();
  keptAlive_ = weak_ ? nullptr : entity;
  updateListening();
}

void NotifieeConst::isRegisteredNotifieeIs(bool on) {
  registered_ = on;
  updateListening();
}

void NotifieeConst::hasNotificationActiveIs(bool on) {
  PtrInterface::hasNotificationActiveIs(on);
  updateListening();
}

void NotifieeConst::vekDoZombieReactors(bool on) {
  if (on == vekMarkedForDeletion()) return;
  if (rawNotifier()) hasNotificationActiveIs(!on);
  // The mark changes last: NotifieeAdapter passes the switch on to its reactor only while it is
  // unmarked.
  vekMarkedForDeletionIs(on);
}

void NotifieeConst::isWeakReferenceIs(bool on) {
  weak_ = on;
  keptAlive_ = on ? nullptr : notifier_.lock();
}

void NotifieeConst::updateListening() {
  auto const* const entity = rawNotifier();
  if (!entity || !isRegisteredNotifiee()) {
    leaveList();
  } else if (!list_) {
    list_ = &entity->watchers_;
    position_ = list_->insert(hearsFirst() ? list_->begin() : list_->end(), this);
    entity->watchersChanged();
  }
  listeningChanged();
  enqueue();
}

void NotifieeConst::leaveList() {
  if (!list_) return;
  std::exchange(list_, nullptr)->erase(position_);
  if (auto const* entity = rawNotifier()) entity->watchersChanged();
}

void NotifieeConst::vekFwkActivityIs(Ptr<ActivityConfig> const& activity) {
  activity_ = activity;
  enqueue();
}

ActivitySm* NotifieeConst::actsm() const { return activity_ ? &activity_->sm() : nullptr; }

bool NotifieeConst::vekOnAttribute(AttributeId id, std::uint8_t* keyCount) {
  // The flag lets one hook through per replay, so further changes which that hook causes are
  // deferred again.
  if (std::exchange(replaying_, false) || !activity_) return false;

  if (keyCount && *keyCount < std::numeric_limits<std::uint8_t>::max()) ++*keyCount;
  // Attribute 260 twice stays 260, while 260 and then 261 becomes severalAttributes. allAttributes
  // replaces whatever waits and is not replaced by a later change.
  if (pending_ == noAttribute || id == allAttributes) {
    pending_ = id;
  } else if (pending_ != id && pending_ != allAttributes) {
    pending_ = severalAttributes;
  }
  enqueue();
  return true;
}

// What is pending while the watcher is switched off or detached waits until it listens again.
void NotifieeConst::enqueue() {
  if (queued_ || pending_ == noAttribute || !activity_ || !listening()) return;
  queued_ = true;
  actsm()->enqueue(*this);
}

void NotifieeConst::deliver() {
  // Cleared before the replay, so that a change made during it can queue the watcher again.
  queued_ = false;
  if (pending_ == noAttribute || !listening()) return;

  auto const id = pending_;
  // This reference keeps the activity alive even if a hook gives the watcher another one.
  auto const activity = activity_;
  replaying_ = true;
  runHook(*this, id, [&] { handleNotification(activity.get()); });
  replaying_ = false;
}

void NotifieeConst::handleNotification(ActivityConfig* activity) {
  auto const id = std::exchange(pending_, noAttribute);
  handleDefault(activity, id, id == severalAttributes);
}

void NotifieeConst::handleDefault(ActivityConfig* activity, AttributeId id, bool unserved) {
  replaying_ = false;
  if (!unserved) return;
  VEK_TRACE(1, "a watcher of " << name() << " has no hook for attribute " << id << " in activity "
                               << (activity ? activity->name() : Name()));
}

void NotifieeConst::onNotificationException(AttributeId id) {
  reportCurrentException(format("a watcher of attribute %d of '%s' failed", id, name()));
}

}  // namespace Vek
