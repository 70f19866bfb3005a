#include "platform/statra/EntityManager.h"

#include "platform/vek/Trace.h"
#include "platform/vek/introspection/ObjectIf.h"
#include "platform/vek/introspection/ValueIf.h"

namespace Statra {
namespace {

Vek::TraceHandle& _defaultTraceHandle() {
  static Vek::TraceHandle handle("Statra", false);
  return handle;
}

}  // namespace

Vek::Enumeration enumeration(MountStatus) {
  static constexpr Vek::Enumerator names[] = {{mountNoSuchPath_, "mountNoSuchPath"},
                                              {mountWrongType_, "mountWrongType"},
                                              {mountSuccess_, "mountSuccess"}};
  return {"Statra", "MountStatus", names};
}

Vek::VekType* enumType(MountStatus) { return Vek::valueType<MountStatus>(); }

Vek::VekType* Mounter::_fwkType() {
  static Vek::VekType* type = nullptr;
  if (type) return type;

  Vek::BaseTypeBuilder entries(type, "Statra::Mounter", Entity::_fwkType());
  entries.method(258, "doMountsComplete", &Mounter::doMountsComplete,
                 Vek::Parameter{"mountStatus", "Statra::MountStatus"},
                 Vek::Parameter{"entityManager", "Statra::EntityManager"});
  return type;
}

MountGroup::MountGroup(Vek::Ptr<EntityManager> entityManager, Vek::Ptr<Mounter> mounter)
    : entityManager_(std::move(entityManager)), mounter_(std::move(mounter)) {}

MountGroup::~MountGroup() = default;

void MountGroup::doClose(bool, Vek::String8 const&, double) {
  Vek::Ptr const alive(this);  // The mounter may drop its group when it completes.
  auto status = mountSuccess_;
  for (auto const& mount : mounts_) {
    if (auto const result = entityManager_->check(mount); result != mountSuccess_) status = result;
  }
  mounter_->doMountsComplete(status, entityManager_);
}

MountStatus EntityManager::check(Mount const& mount) {
  VEK_TRACE(1, "mount " << mount.path << ' ' << mount.typeName << ' ' << mount.mode);
  auto const* const entity = getEntity(mount.path).get();
  if (entity && Vek::fullNameOf(typeid(*entity)) == mount.typeName) return mountSuccess_;

  mountFailure_ = Vek::format("cannot mount %s: no %s there", mount.path, mount.typeName);
  VEK_TRACE(0, mountFailure_);
  return entity ? mountWrongType_ : mountNoSuchPath_;
}

}  // namespace Statra
