// The state database, in process: entities by path, and the mounts through which an agent says
// which of them it needs.
#pragma once

#include <map>
#include <vector>

#include "platform/vek/Entity.h"
#include "platform/vek/Enumeration.h"

namespace Statra {

class EntityManager;

enum MountStatus : std::uint32_t { mountNoSuchPath_ = 1, mountWrongType_ = 2, mountSuccess_ = 4 };

Vek::Enumeration enumeration(MountStatus);
Vek::VekType* enumType(MountStatus);
using Vek::operator<<;

struct Mount {
  Vek::String8 path;
  Vek::String8 typeName;
  Vek::String8 mode;
};

class Mounter : public Vek::Entity {
 public:
  using Entity::Entity;

  static Vek::VekType* _fwkType();
  Vek::VekType* fwkType() const override { return _fwkType(); }

  virtual void doMountsComplete(MountStatus, Vek::Ptr<EntityManager> const&) {}
};

class MountGroup : public Vek::PtrInterface {
 public:
  MountGroup(Vek::Ptr<EntityManager> entityManager, Vek::Ptr<Mounter> mounter);

  void doMount(Mount mount) { mounts_.push_back(std::move(mount)); }

  // Checks every path and type and calls the mounter before it returns. With nothing to wait for,
  // the arguments that govern the wait have no effect.
  void doClose(bool blocking, Vek::String8 const& description, double timeout);

 protected:
  ~MountGroup() override;

 private:
  Vek::Ptr<EntityManager> entityManager_;
  Vek::Ptr<Mounter> mounter_;
  std::vector<Mount> mounts_;
};

// Every mount is traced in the facility "Statra": at level 1, and at level 0 when it fails.
class EntityManager : public Vek::Typed<EntityManager> {
 public:
  using Typed::Typed;

  void entityIs(Vek::String8 const& path, Vek::Ptr<Vek::Entity> entity) {
    entities_[path] = std::move(entity);
  }
  void entityDel(Vek::String8 const& path) { entities_.erase(path); }

  // Empty when there is nothing of that type at the path.
  template <class T = Vek::Entity>
  Vek::Ptr<T> getEntity(Vek::String8 const& path) const {
    auto const found = entities_.find(path);
    return found == entities_.end() ? nullptr : Vek::dynamicCast<T>(found->second);
  }

  Vek::Ptr<MountGroup> getMountGroup(Vek::Ptr<Mounter> const& mounter) {
    return Vek::make<MountGroup>(this, mounter);
  }

  // Says what was wrong with the latest mount that failed; empty while none has.
  Vek::String8 const& mountFailure() const { return mountFailure_; }

 private:
  friend MountGroup;

  MountStatus check(Mount const& mount);

  std::map<Vek::String8, Vek::Ptr<Vek::Entity>> entities_;
  Vek::String8 mountFailure_;
};

}  // namespace Statra
