// The agent's root entity. It mounts what card handling needs and registers for its switchover
// stage; no card is touched before that stage is released.
#pragma once

#include "agent/ConfigReactor.h"
#include "agent/ZorlanCardSsoSm.h"
#include "platform/agentbase/CAgent.h"

namespace Bayward {

class Root : public AgentBase::CAgent {
 public:
  using Notifiee = Vek::WritingNotifiee<Root>;

  // Defined in introspection/Types.h.
  class _Type;
  class GenericIf_;
  static Vek::VekType* _fwkType();
  Vek::VekType* fwkType() const override { return _fwkType(); }

  explicit Root(Vek::Name name) : CAgent(std::move(name)) {}

  static Vek::String8 ssoAgentName() { return "ZorlanCard"; }

  void doInit() override;
  void doMountsComplete(Statra::MountStatus mountStatus,
                        Vek::Ptr<Statra::EntityManager> const& entityManager) override;

  Vek::Ptr<ConfigReactor> reactor() const { return reactor_; }
  Vek::Ptr<ConfigReactor> reactorIs(
      Vek::Ptr<Hardware::Card::Config> const& config,
      Vek::Ptr<Hardware::Card::Status> const& status,
      Vek::Ptr<Power::SoftwareFuse const> const& powerFuse,
      Vek::Ptr<Power::SoftwareFuse> const& powerFuseEjector,
      Vek::Ptr<Hardware::PciDeviceStatusDir const> const& pciDeviceStatusDir,
      Vek::Ptr<Statra::EntityManager> const& entityManager,
      Vek::Ptr<Hardware::ModularSystem::Config const> const& modularSystemConfigSlot);
  // Both Del forms retire the child: whoever still holds it can make it build or drive nothing.
  Vek::Ptr<ConfigReactor> reactorDel() { return Vek::takeChild(reactor_); }

  Vek::Ptr<ZorlanCardSsoSm> zorlanCardSsoSm() const { return zorlanCardSsoSm_; }
  Vek::Ptr<ZorlanCardSsoSm> zorlanCardSsoSmIs(
      Vek::Ptr<Redundancy::RedundancyStatus const> const& redundancyStatus,
      Vek::Ptr<Stage::EventConfig> const& switchoverEventConfig,
      Vek::String8 const& switchoverStageName, Root* root);
  Vek::Ptr<ZorlanCardSsoSm> zorlanCardSsoSmDel() { return Vek::takeChild(zorlanCardSsoSm_); }

  // The platform lets go of the root when it ends the agent, though a client may still hold it.
  // The root then gives up its reactor and stage machine, as when it is destroyed, and starts
  // nothing again.
  void vekRetire() override;

  Vek::String8 switchoverAgentConfigPath() const { return switchoverAgentConfigPath_; }
  void switchoverAgentConfigPathIs(Vek::String8 const& path) { switchoverAgentConfigPath_ = path; }

  Vek::Ptr<Hardware::Card::Config> config() const { return config_; }
  void configIs(Vek::Ptr<Hardware::Card::Config> const& config) { config_ = config; }

  Vek::Ptr<Hardware::Card::Status> status() const { return status_; }
  void statusIs(Vek::Ptr<Hardware::Card::Status> const& status) { status_ = status; }

  Vek::Ptr<Power::SoftwareFuse const> powerFuse() const { return powerFuse_; }
  void powerFuseIs(Vek::Ptr<Power::SoftwareFuse const> const& fuse) { powerFuse_ = fuse; }

  Vek::Ptr<Power::SoftwareFuse> powerFuseEjector() const { return powerFuseEjector_; }
  void powerFuseEjectorIs(Vek::Ptr<Power::SoftwareFuse> const& fuse) { powerFuseEjector_ = fuse; }

  Vek::Ptr<Hardware::PciDeviceStatusDir const> pciDeviceStatusDir() const {
    return pciDeviceStatusDir_;
  }
  void pciDeviceStatusDirIs(Vek::Ptr<Hardware::PciDeviceStatusDir const> const& dir) {
    pciDeviceStatusDir_ = dir;
  }

  Vek::Ptr<Hardware::ModularSystem::Config const> modularSystemConfigSlot() const {
    return modularSystemConfigSlot_;
  }
  void modularSystemConfigSlotIs(Vek::Ptr<Hardware::ModularSystem::Config const> const& config) {
    modularSystemConfigSlot_ = config;
  }

 protected:
  ~Root() override;

 private:
  // Neither touches a card: the next agent takes the cards over as they are.
  void letGoOfChildren();

  Vek::String8 pciDeviceStatusPath() const { return cellPath() + "/hardware/pciDeviceStatusDir"; }

  Vek::Ptr<ConfigReactor> reactor_;
  Vek::Ptr<ZorlanCardSsoSm> zorlanCardSsoSm_;
  Vek::String8 switchoverAgentConfigPath_;
  Vek::Ptr<Hardware::Card::Config> config_;
  Vek::Ptr<Hardware::Card::Status> status_;
  Vek::Ptr<Power::SoftwareFuse const> powerFuse_;
  Vek::Ptr<Power::SoftwareFuse> powerFuseEjector_;
  Vek::Ptr<Hardware::PciDeviceStatusDir const> pciDeviceStatusDir_;
  Vek::Ptr<Hardware::ModularSystem::Config const> modularSystemConfigSlot_;
};

Vek::Ptr<Root> rootFactory(Vek::Name const& name);

}  // namespace Bayward

// The same factory, under the name that a host resolves.
extern "C" AgentBase::RootFactory rootFactory;
