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

  // The attributes that have a hook, in the order of the hooks.
  static constexpr Vek::AttributeId hookedAttributes[] = {
      386, 387, 388, 389, 390, 391, 392, 393, 394, 395, 396, 397, 398, 399, 400, 401,
      402, 403, 404, 405, 407, 408, 410, 412, 413, 414, 415, 416, 419, 426, 429};

  // Of these attributes, an agent on this platform only ever changes the four named above.
  class NotifieeConst : public Vek::NotifieeOf<CAgent> {
   public:
    virtual void onAgentStatraName() { onChange(386); }
    virtual void onExtraArg() { onChange(387); }
    virtual void onWarmupReportingInterval() { onChange(388); }
    virtual void onAgentWarmupReportReactor() { onChange(389); }
    virtual void onEntityManager() { onChange(entityManagerId); }
    virtual void onMirelEntityManager() { onChange(391); }
    virtual void onAgentGlobalConfigDirReactor() { onChange(392); }
    virtual void onAgentConfigReactor() { onChange(393); }
    virtual void onAgentConfigMounter() { onChange(394); }
    virtual void onAgentGlobalCfgName() { onChange(395); }
    virtual void onAgentCfgName() { onChange(396); }
    virtual void onAgentStsName() { onChange(397); }
    virtual void onAgentDirectory() { onChange(398); }
    virtual void onCellId() { onChange(cellIdId); }
    virtual void onSliceId() { onChange(400); }
    virtual void onCellPath() { onChange(cellPathId); }
    virtual void onWarm() { onChange(402); }
    virtual void onAgentSyncResponseReactor() { onChange(403); }
    virtual void onSyncConfig() { onChange(404); }
    virtual void onSyncStatus() { onChange(405); }
    virtual void onAutoSetReady() { onChange(407); }
    virtual void onWaitForActiveReady() { onChange(408); }
    virtual void onPeerStatusDirMounter() { onChange(410); }
    virtual void onSwitchoverGuardSm() { onChange(412); }
    virtual void onAgentSsoReadyMonitor() { onChange(413); }
    virtual void onRedundancyStatusMounter() { onChange(414); }
    virtual void onRedundancyStatus() { onChange(redundancyStatusId); }
    virtual void onRedundancyStatusMgr() { onChange(416); }
    virtual void onStartupReady() { onChange(419); }
    virtual void onInitialized() { onChange(426); }
    virtual void onStoppedForDebugger() { onChange(429); }
  };

  using Mounter::Mounter;

  static Vek::VekType* _fwkType();
  Vek::VekType* fwkType() const override { return _fwkType(); }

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
