/*
 * Mounts the entities that card handling needs and stores the ones it uses in the root's fields.
 * Control runs from doInit, which asks for the mounts, to doMountsComplete, which fetches the
 * entities and creates the stage machine. That machine's createSm later reads the same fields back
 * from the root and calls reactorIs, so the fields have to be filled before the machine exists. A
 * failed precondition along the way is traced and ends the start-up, leaving the agent without a
 * stage machine.
 */
#include "agent/Root.h"

#include "agent/Trace.h"

namespace Bayward {
namespace {

// Used both to look up the stage's event and to name the machine's stage, so the two cannot drift
// apart.
constexpr char const* switchoverStage = "CardPowerAgents";

// Each of these paths is mounted in doInit, and all but the power controller and FPGA directories,
// which are spelled out there, are shared with the lookups in doMountsComplete.
constexpr char const* cardConfigPath = "hardware/card/config";
constexpr char const* cardStatusPath = "hardware/card/status";
constexpr char const* powerFusePath = "power/fuse/all";
constexpr char const* ejectorFusePath = "power/fuse/ejector";
constexpr char const* slotConfigPath = "hardware/modularSystem/config/slot";

}  // namespace

Vek::Ptr<Root> rootFactory(Vek::Name const& name) { return Vek::make<Root>(name); }

Root::~Root() { letGoOfChildren(); }

void Root::vekRetire() {
  CAgent::vekRetire();
  letGoOfChildren();
}

// Reached from both retirement and destruction, so it has to bear running a second time on the
// same root.
void Root::letGoOfChildren() {
  reactorDel();
  zorlanCardSsoSmDel();
}

// The mounts that are never fetched bring in what the card configurations point at.
void Root::doInit() {
  CARD_TRACE(0, "Starting mounts");
  if (!entityManager()) {
    CARD_TRACE(0, "Cannot mount without an entity manager");
    return;
  }

  auto const group = entityManager()->getMountGroup(this);
  group->doMount({"hardware/gpio/config/pca9555", "Hardware::Gpio::Config", "w"});
  group->doMount({"hardware/powercontroller/config", "Vek::Dir", "w"});
  group->doMount({"hardware/powercontroller/status", "Vek::Dir", "r"});
  group->doMount({cardConfigPath, "Hardware::Card::Config", "r"});
  group->doMount({cardStatusPath, "Hardware::Card::Status", "w"});
  group->doMount({powerFusePath, "Power::SoftwareFuse", "r"});
  group->doMount({ejectorFusePath, "Power::SoftwareFuse", "wc"});
  group->doMount(
      {"hardware/pcieSwitch/plx/config", "Hardware::PcieSwitch::PcieSwitchConfigDir", "w"});
  // Set before the mount below, and kept because doMountsComplete looks the entity up under the
  // same path. In cell 1 it becomes "cell/1/stage/switchover/config/inputDir/ZorlanCard".
  switchoverAgentConfigPathIs(
      Vek::format("cell/%d/stage/switchover/config/inputDir/%s", cellId(), ssoAgentName()));
  group->doMount({switchoverAgentConfigPath_, "Stage::AgentConfig", "wcf"});
  group->doMount({"hardware/fpga/status", "Vek::Dir", "wi"});
  group->doMount({pciDeviceStatusPath(), "Hardware::PciDeviceStatusDir", "r"});
  group->doMount({slotConfigPath, "Hardware::ModularSystem::Config", "r"});
  // Closes the group, so further mounts belong above this call.
  group->doClose(false, "", 0.0);
}

void Root::doMountsComplete(Statra::MountStatus mountStatus,
                            Vek::Ptr<Statra::EntityManager> const& entityManager) {
  if (mountStatus != Statra::mountSuccess_) {
    CARD_TRACE(0, "Mounts failed (" << mountStatus << "). Not starting");
    return;
  }
  if (!entityManager) {
    CARD_TRACE(0, "Mounts complete without an entity manager. Not starting");
    return;
  }
  CARD_TRACE(0, "Mounts complete. Initializing");

  // createSm takes these from the root when the stage is released, so they are stored before the
  // machine is made at the end.
  configIs(entityManager->getEntity<Hardware::Card::Config>(cardConfigPath));
  statusIs(entityManager->getEntity<Hardware::Card::Status>(cardStatusPath));
  powerFuseIs(entityManager->getEntity<Power::SoftwareFuse>(powerFusePath));
  powerFuseEjectorIs(entityManager->getEntity<Power::SoftwareFuse>(ejectorFusePath));
  modularSystemConfigSlotIs(
      entityManager->getEntity<Hardware::ModularSystem::Config>(slotConfigPath));
  pciDeviceStatusDirIs(
      entityManager->getEntity<Hardware::PciDeviceStatusDir>(pciDeviceStatusPath()));
  // Returning here means that no stage machine is made, and so nothing will ask for a reactor.
  if (!pciDeviceStatusDir_) {
    CARD_TRACE(0, "No PCI device status at " << pciDeviceStatusPath() << ". Not starting");
    return;
  }

  auto const stageConfig = entityManager->getEntity<Stage::AgentConfig>(switchoverAgentConfigPath_);
  if (!stageConfig) {
    CARD_TRACE(0,
               "No switchover configuration at " << switchoverAgentConfigPath_ << ". Not starting");
    return;
  }
  // Comes last: from here on the stage may be released, and createSm then needs the fields above.
  zorlanCardSsoSmIs(redundancyStatus(), stageConfig->eventIs(switchoverStage, ssoAgentName()),
                    switchoverStage, this);
}

Vek::Ptr<ConfigReactor> Root::reactorIs(
    Vek::Ptr<Hardware::Card::Config> const& config, Vek::Ptr<Hardware::Card::Status> const& status,
    Vek::Ptr<Power::SoftwareFuse const> const& powerFuse,
    Vek::Ptr<Power::SoftwareFuse> const& powerFuseEjector,
    Vek::Ptr<Hardware::PciDeviceStatusDir const> const& pciDeviceStatusDir,
    Vek::Ptr<Statra::EntityManager> const& entityManager,
    Vek::Ptr<Hardware::ModularSystem::Config const> const& modularSystemConfigSlot) {
  return Vek::reuseOrReplaceChild(reactor_, ConfigReactor::ConfigReactorIs, config, status,
                                  powerFuse, powerFuseEjector, pciDeviceStatusDir, entityManager,
                                  modularSystemConfigSlot);
}

// The arguments stand in the order in which the machine's constructor takes them and its builtFrom
// compares them.
Vek::Ptr<ZorlanCardSsoSm> Root::zorlanCardSsoSmIs(
    Vek::Ptr<Redundancy::RedundancyStatus const> const& redundancyStatus,
    Vek::Ptr<Stage::EventConfig> const& switchoverEventConfig,
    Vek::String8 const& switchoverStageName, Root* root) {
  return Vek::reuseOrReplaceChild(zorlanCardSsoSm_, ZorlanCardSsoSm::ZorlanCardSsoSmIs,
                                  redundancyStatus, switchoverEventConfig, switchoverStageName,
                                  root);
}

}  // namespace Bayward

// release() gives up the smart pointer's hold, so the host that receives the raw pointer takes
// over the reference.
AgentBase::CAgent* rootFactory(char const* name) { return Bayward::rootFactory(name).release(); }
