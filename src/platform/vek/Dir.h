// An entity that only holds other entities, as their parent.
#pragma once

#include "platform/vek/Entity.h"

namespace Vek {

class Dir : public Entity {
 public:
  using Entity::Entity;

  // Where a full name that begins with a slash is looked up.
  static Dir* root() {
    static auto const dir = make<Dir>("");
    return dir.get();
  }

  Ptr<Entity> entity(Name const& name) const { return entities_(name); }
  void entityIs(Ptr<Entity> const& entity) {
    entityDel(entity->name());
    entity->parentIs(this);
    entities_.insert(entity);
  }
  void entityDel(Name const& name) {
    if (auto const entity = entities_.erase(name)) entity->parentIs(nullptr);
  }

 private:
  HashMap<Entity> entities_;
};

}  // namespace Vek
