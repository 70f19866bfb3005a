#include "platform/vek/Entity.h"

namespace Vek {

// Only weak watchers can be left.
Entity::~Entity() {
  for (auto* watcher : watchers_) watcher->list_ = nullptr;
}

String8 Entity::fullName() const {
  auto const* const parent = parent_.get();
  if (!parent) return name_;
  return parent->fullName() + "/" + name_;
}

String8 valueToStrepOfRawPtr(Entity const* entity) {
  return entity ? "'" + entity->fullName() + "'" : "None";
}

Observer::Observer(Ptr<Entity const> const& entity, std::function<void(AttributeId)> callback)
    : callback_(std::move(callback)) {
  NotifieeConst::notifierIs(entity);
  isRegisteredNotifieeIs(true);
}

}  // namespace Vek
