// An entity that only holds other entities, as their parent.
#pragma once

#include "platform/vek/Entity.h"

namespace Vek {

class Dir : public Entity {
 public:
  class Entry : public PtrInterface {
   public:
    // Stale: the entity no longer follows its peer on an attribute log.
    enum class State { current = 0, stale = 3 };

    explicit Entry(Ptr<Entity> entity) : entity_(std::move(entity)) {}

    Ptr<Entity> const& entity() const { return entity_; }
    State state() const { return state_; }
    void stateIs(State state) { state_ = state; }

   private:
    Ptr<Entity> entity_;
    State state_ = State::current;
  };

  using Entity::Entity;

  // Where a full name that begins with a slash is looked up.
  static Dir* root() {
    static auto const dir = make<Dir>("");
    return dir.get();
  }

  // Empty unless the entity's parent is a directory that holds it.
  static Ptr<Entry> entryOf(Entity const* entity) {
    auto const dir = entity ? dynamicCast<Dir>(entity->parent()) : nullptr;
    auto const entry = dir ? dir->entry(entity->name()) : nullptr;
    return entry && entry->entity().get() == entity ? entry : nullptr;
  }

  Ptr<Entry> entry(Name const& name) const { return entries_(name); }
  Ptr<Entity> entity(Name const& name) const {
    auto const found = entry(name);
    return found ? found->entity() : nullptr;
  }
  void entityIs(Ptr<Entity> const& entity) {
    entityDel(entity->name());
    entity->parentIs(this);
    entries_.insert(entity->name(), make<Entry>(entity));
  }
  void entityDel(Name const& name) {
    if (auto const removed = entries_.erase(name)) removed->entity()->parentIs(nullptr);
  }

 private:
  HashMap<Entry> entries_;
};

}  // namespace Vek
