/*
 * Creates the entity manager and publishes the entities that the agent and the simulation exchange
 * state through. Those that the simulation works with later are also kept as members, while the
 * others are held by the manager alone. The supervisor's switch is made separately and is reached
 * through a published directory.
 */
#include "sim/Database.h"

#include "platform/agentbase/Switchover.h"
#include "platform/hardware/Supervisor.h"
#include "platform/vek/Dir.h"

namespace Sim {
namespace {

// The path is both the entity's name and its key in the manager.
template <class T>
Vek::Ptr<T> publish(Statra::EntityManager& manager, Vek::String8 const& path) {
  auto entity = Vek::make<T>(path);
  manager.entityIs(path, entity);
  return entity;
}

}  // namespace

Database::Database() : entityManager(Vek::make<Statra::EntityManager>("Statra")) {
  using namespace Hardware;
  auto& manager = *entityManager;
  auto const cell = Cell::cellPath();

  cardConfig = publish<Hardware::Card::Config>(manager, "hardware/card/config");
  cardStatus = publish<Hardware::Card::Status>(manager, "hardware/card/status");
  powerFuse = publish<Power::SoftwareFuse>(manager, "power/fuse/all");
  ejectorFuse = publish<Power::SoftwareFuse>(manager, "power/fuse/ejector");
  pciDevices = publish<PciDeviceStatusDir>(manager, cell + "/hardware/pciDeviceStatusDir");
  slots = publish<ModularSystem::Config>(manager, "hardware/modularSystem/config/slot");
  // The path ends in the constant under which the chassis also creates the agent, so the two
  // agree.
  publish<Stage::AgentConfig>(manager, cell + "/stage/switchover/config/inputDir/" + agentName);

  // These stay empty: the agent reaches what they stand for through the cards' configurations.
  publish<Gpio::Config>(manager, "hardware/gpio/config/pca9555");
  publish<Vek::Dir>(manager, "hardware/powercontroller/config");
  publish<Vek::Dir>(manager, "hardware/powercontroller/status");
  publish<Vek::Dir>(manager, "hardware/fpga/status");
  publish<PcieSwitch::PcieSwitchConfigDir>(manager, "hardware/pcieSwitch/plx/config");

  supervisorSwitch = Vek::make<PcieSwitch::PcieSwitchConfig>("SupervisorSwitch");
  supervisorSwitchStatus = Vek::make<PcieSwitch::PcieSwitchStatus>("SupervisorSwitch");
  // The status has no path of its own, so the config must lead to it. Both this and the reset flag
  // are set before the switch enters the directory, where others can find it.
  supervisorSwitch->status = supervisorSwitchStatus;
  supervisorSwitch->inResetIs(false);
  publish<PcieSwitch::PcieSwitchConfigDir>(manager, "hardware/" + cell + "/pcieSwitch/plx/config")
      ->pcieSwitchConfig.insert(supervisorSwitch);
}

}  // namespace Sim
