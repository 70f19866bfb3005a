// The base of an agent's root entity, and the entry through which a process gets hold of one.
#pragma once

#include "platform/agentbase/Switchover.h"
#include "platform/statra/EntityManager.h"

namespace AgentBase {

class CAgent : public Statra::Mounter {
 public:
  static constexpr Vek::AttributeId entityManagerId = 390;
  static constexpr Vek::AttributeId cellIdId = 399;
  static constexpr Vek::AttributeId cellPathId = 401;
  static constexpr Vek::AttributeId redundancyStatusId = 415;

  class NotifieeConst : public Vek::NotifieeOf<CAgent> {
   public:
    virtual void onEntityManager() {}
    virtual void onCellId() {}
    virtual void onCellPath() {}
    virtual void onRedundancyStatus() {}
  };

  using Mounter::Mounter;

  // Sets the agent up on this supervisor's cell, then calls doInit.
  void start(Vek::Ptr<Statra::EntityManager> const& entityManager,
             Vek::Ptr<Redundancy::RedundancyStatus> const& redundancyStatus);

  virtual void doInit() {}

  Vek::Ptr<Statra::EntityManager> entityManager() const { return entityManager_; }
  std::uint16_t cellId() const { return cellId_; }
  Vek::String8 cellPath() const { return cellPath_; }
  Vek::Ptr<Redundancy::RedundancyStatus> redundancyStatus() const { return redundancyStatus_; }

 private:
  Vek::Ptr<Statra::EntityManager> entityManager_;
  std::uint16_t cellId_ = 0;
  Vek::String8 cellPath_;
  Vek::Ptr<Redundancy::RedundancyStatus> redundancyStatus_;
};

// What an agent's library exports, with C linkage, as "rootFactory". The caller adopts the result.
using RootFactory = CAgent*(char const* name);

}  // namespace AgentBase
