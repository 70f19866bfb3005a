#include "platform/statra/EntityManager.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

#include "platform/vek/Trace.h"

namespace Statra {
namespace {

Vek::TraceHandle& _defaultTraceHandle() {
  static Vek::TraceHandle handle("Statra", false);
  return handle;
}

Vek::String8 typeNameOf(Vek::Entity const& entity) {
  std::unique_ptr<char, decltype(&std::free)> const name(
      abi::__cxa_demangle(typeid(entity).name(), nullptr, nullptr, nullptr), &std::free);
  return name ? name.get() : "";
}

}  // namespace

Vek::Enumeration enumeration(MountStatus) {
  static constexpr Vek::Enumerator names[] = {{mountNoSuchPath_, "mountNoSuchPath"},
                                              {mountWrongType_, "mountWrongType"},
                                              {mountSuccess_, "mountSuccess"}};
  return {"Statra", "MountStatus", names};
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
  auto const entity = getEntity(mount.path);
  if (entity && typeNameOf(*entity) == mount.typeName) return mountSuccess_;

  mountFailure_ = Vek::format("cannot mount %s: no %s there", mount.path, mount.typeName);
  VEK_TRACE(0, mountFailure_);
  return entity ? mountWrongType_ : mountNoSuchPath_;
}

}  // namespace Statra
