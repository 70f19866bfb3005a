/*
 * Turns changes in the card configuration into drivers, status entries and hard-reset counts. A
 * notification reaches VekConfig, which calls handleCardConfig for one card or for all; that looks
 * the card up in the current configuration and goes on to addCard or removeCard. Adding settles
 * the status entry first, then replaces a driver that was built from other objects, and last
 * compares the serial number with the one kept beside the reset count. Removing cleans up and
 * retires the driver before its status entry goes, and leaves the count. Destroying the reactor
 * retires the drivers without that cleanup.
 */
#include "agent/ConfigReactor.h"

#include "agent/Required.h"
#include "agent/Trace.h"

namespace Bayward {
namespace {

constexpr char const* driverActivity = "cardDriver";
constexpr unsigned driverActivityPriority = 50;

// Compares the identity of the objects, not their contents: an equal but distinct object is
// refused too.
template <class T>
void requireSame(char const* attribute, Vek::Ptr<T> const& given, Vek::Ptr<T> const& current) {
  if (given == current) return;
  Vek::throwNameInUseException(Vek::format(
      "Reinstantiating the pointer interface where constructor parameter attribute _%s has a "
      "different value of %s than the current value of %s not allowed",
      attribute, Vek::valueToStrepOfRawPtr(given.get()), Vek::valueToStrepOfRawPtr(current.get())));
}

}  // namespace

// Never deferred: a driver must not outlast its card by a single turn of the loop.
class ConfigReactor::VekConfig
    : public Vek::Reactor<ConfigReactor, Hardware::Card::Config::Notifiee> {
 public:
  using Reactor::Reactor;

  void onPcieCardConfig(Vek::Name const& name) override {
    react([&](ConfigReactor& owner) { owner.handleCardConfig(name); });
  }
  void onPcieCardConfigvekImmediate() override {
    react([](ConfigReactor& owner) { owner.handleCardConfig(); });
  }

 private:
  // A newly attached configuration may differ in any number of cards, so it gets the full sweep.
  void handleNewNotifier() override { onPcieCardConfigvekImmediate(); }
};

ConfigReactor::ConfigReactor(
    Vek::Ptr<Hardware::Card::Config> const& config, Vek::Ptr<Hardware::Card::Status> status,
    Vek::Ptr<Power::SoftwareFuse const> powerFuse, Vek::Ptr<Power::SoftwareFuse> powerFuseEjector,
    Vek::Ptr<Hardware::PciDeviceStatusDir const> pciDeviceStatusDir,
    Vek::Ptr<Statra::EntityManager> entityManager,
    Vek::Ptr<Hardware::ModularSystem::Config const> modularSystemConfigSlot)
    : status_(std::move(status)),
      powerFuse_(std::move(powerFuse)),
      powerFuseEjector_(std::move(powerFuseEjector)),
      pciDeviceStatusDir_(std::move(pciDeviceStatusDir)),
      entityManager_(std::move(entityManager)),
      modularSystemConfigSlot_(std::move(modularSystemConfigSlot)) {
  // A null configuration is allowed: the slot stays empty and the sweep below returns at once.
  if (config) config_.create(*this, config);
  handleCardConfig();
}

// The cards keep running and their pipes stay, for the next agent to take over.
ConfigReactor::~ConfigReactor() {
  vekDoZombieReactors(true);
  hardResetCountDelAll();
  // This retires the drivers without doCleanup, which retireDriver would call first.
  pcieCardDriverDelAll();
}

void ConfigReactor::handleCardConfig() {
  VEK_TRACE(1, "ConfigReactor creating CardStatus and CardReactors");
  auto const cards = config();
  if (!cards) return;

  for (auto const& card : cards->pcieCardConfig) handleCardConfig(card->name());
  // The first loop finds only cards that are configured, so this one looks for drivers whose card
  // has gone. The call can erase the current entry, so the loop relies on the map's iterator
  // surviving that.
  for (auto driver = pcieCardDriver_.begin(); driver; ++driver) {
    if (!cards->pcieCardConfig(driver.key())) handleCardConfig(driver.key());
  }
}

void ConfigReactor::handleCardConfig(Vek::String8 const& name) {
  auto const cards = config();
  if (!cards) return;

  // What is configured now decides, not the kind of event, so repeating a call for the same card
  // does no harm. Without a configuration, nothing is added or removed.
  if (auto const card = cards->pcieCardConfig(name)) {
    VEK_TRACE(1, "ConfigReactor Creating CardStatus and CardReactor for card " << name);
    addCard(card);
  } else {
    VEK_TRACE(1, "ConfigReactor Deleting CardStatus and CardReactor for card " << name);
    removeCard(name);
  }
}

void ConfigReactor::addCard(Vek::Ptr<Hardware::Card::PcieCardConfig> const& card) {
  if (!status_) return;
  // This has to come before the driver is checked. If a card comes back with status number 2 while
  // the entry has 1, the entry is replaced here, builtFrom then sees a different object, and the
  // old driver is retired.
  auto const cardStatus = statusEntryFor(*card);
  auto const clock = Vek::activityManager()->clock();
  auto const activity = Vek::activityManager()->activityIs(driverActivity, driverActivityPriority);

  // Without this check, pcieCardDriverIs would find the old driver under the same name and throw
  // at the first argument that differs.
  if (auto const driver = pcieCardDriver(card->name());
      driver && !driver->builtFrom(card, cardStatus, powerFuse_, powerFuseEjector_,
                                   pciDeviceStatusDir_, clock, entityManager_)) {
    retireDriver(card->name());
  }
  pcieCardDriverIs(activity, card, cardStatus, powerFuse_, powerFuseEjector_, pciDeviceStatusDir_,
                   clock, entityManager_);

  auto const resets = hardResetCountIs(card->name());
  // A card that returns with its old serial number keeps its count, say 2, so its hard resets go
  // on adding up. A different serial number in the same slot starts again from 0.
  if (resets->serialNum() != card->serialNumber) {
    resets->serialNumIs(card->serialNumber);
    resets->countIs(0);
  }
}

// An entry with another number tells of an earlier card, whose state must not be taken over.
Vek::Ptr<Hardware::Card::CardStatus> ConfigReactor::statusEntryFor(
    Hardware::Card::PcieCardConfig const& card) {
  auto const entry = status_->cardStatus(card.name());
  if (entry && entry->statusNumber() != card.statusNumber) status_->cardStatusDel(card.name());
  return status_->cardStatusIs(card.name(), card.statusNumber);
}

// The hard-reset count stays: a hard reset itself looks like a removal.
void ConfigReactor::removeCard(Vek::Name const& name) {
  // The driver goes first, so that its cleanup runs while the status entry is still in place.
  retireDriver(name);
  if (status_) status_->cardStatusDel(name);
}

void ConfigReactor::retireDriver(Vek::Name const& name) {
  // Cleanup comes before pcieCardDriverDel, which takes the driver out of the map and retires it.
  // For a name without a driver, both steps do nothing.
  if (auto const driver = pcieCardDriver(name)) driver->doCleanup();
  pcieCardDriverDel(name);
}

// Retired, so that a driver which somebody still holds cannot fight its successor.
Vek::Ptr<PcieCardDriver> ConfigReactor::pcieCardDriverDel(Vek::Name const& name) {
  auto driver = pcieCardDriver_.erase(name);
  if (driver) driver->vekRetire();
  return driver;
}

void ConfigReactor::pcieCardDriverDelAll() {
  for (auto driver = pcieCardDriver_.begin(); driver; ++driver) pcieCardDriverDel(driver.key());
}

template <class... Args>
Vek::Ptr<PcieCardDriver> ConfigReactor::newPcieCardDriver(Args const&... args) {
  // The driver gets this reactor as its last argument, after those that the caller passed.
  auto driver = PcieCardDriver::PcieCardDriverIs(args..., this);
  pcieCardDriver_.insert(driver->fwkKey(), driver);
  return driver;
}

Vek::Ptr<PcieCardDriver> ConfigReactor::pcieCardDriverIs(
    Vek::Ptr<Vek::ActivityConfig> const& activity,
    Vek::Ptr<Hardware::Card::PcieCardConfig> const& config,
    Vek::Ptr<Hardware::Card::CardStatus> const& status,
    Vek::Ptr<Power::SoftwareFuse const> const& powerFuse,
    Vek::Ptr<Power::SoftwareFuse> const& powerFuseEjector,
    Vek::Ptr<Hardware::PciDeviceStatusDir const> const& pciDeviceStatusDir,
    Vek::Ptr<Vek::Clock const> const& clock, Vek::Ptr<Statra::EntityManager> const& entityManager) {
  auto driver = pcieCardDriver(required(config, "config", "PcieCardDriver")->name());
  if (!driver) {
    return newPcieCardDriver(activity, config, status, powerFuse, powerFuseEjector,
                             pciDeviceStatusDir, clock, entityManager);
  }

  // The activity is the one argument that may change on an existing driver. The others are
  // compared in turn, and the first that differs throws.
  driver->vekFwkActivityIs(activity);
  requireSame("config", config, driver->config());
  requireSame("status", status, driver->status());
  requireSame("powerFuse", powerFuse, driver->powerFuse());
  requireSame("powerFuseEjector", powerFuseEjector, driver->powerFuseEjector());
  requireSame("pciDeviceStatusDir", pciDeviceStatusDir, driver->pciDeviceStatusDir());
  requireSame("clock", clock, driver->clock());
  requireSame("entityManager", entityManager, driver->entityManager());
  return driver;
}

Vek::Ptr<HardResetCount> ConfigReactor::newHardResetCount(Vek::Name const& name) {
  auto count = Vek::make<HardResetCount>(name);
  hardResetCount_.insert(count);
  return count;
}

Vek::Ptr<HardResetCount> ConfigReactor::hardResetCountIs(Vek::Name const& name) {
  auto const count = hardResetCount(name);
  // An existing count is returned as it stands, with its serial number and value untouched.
  return count ? count : newHardResetCount(name);
}

Vek::Ptr<HardResetCount> ConfigReactor::hardResetCountDel(Vek::Name const& name) {
  auto count = hardResetCount_.erase(name);
  // Somebody may still hold the count, so it is detached from its parent.
  if (count) count->parentIs(nullptr);
  return count;
}

void ConfigReactor::hardResetCountDelAll() {
  for (auto const& count : hardResetCount_) hardResetCountDel(count->name());
}

Vek::Name ConfigReactor::name() const { return config_ ? config_->name() : Vek::Name(); }

Vek::Ptr<Hardware::Card::Config> ConfigReactor::config() const { return config_.entity(); }

void ConfigReactor::configIs(Vek::Ptr<Hardware::Card::Config> const& config) {
  config_.attach(*this, config);
}

Vek::Ptr<Hardware::Card::Config> ConfigReactor::configDel() { return config_.detach(); }

void ConfigReactor::hasNotificationActiveIs(bool on) {
  // A repeated call with the same value stops here and does not reach the drivers.
  if (on == hasNotificationActive()) return;
  ReactorOwner::hasNotificationActiveIs(on);
  for (auto const& driver : pcieCardDriver_) driver->hasNotificationActiveIs(on);
}

// Its drivers no longer serve either, and stay for whoever still holds the reactor to look at.
void ConfigReactor::vekRetire() {
  ReactorOwner::vekRetire();
  for (auto const& driver : pcieCardDriver_) driver->vekRetire();
}

void ConfigReactor::forEachReactor(ReactorVisitor const& visit) const {
  // Only the configuration slot is visited. The drivers are not, which is why the methods above
  // loop over them themselves.
  Vek::forEachReactorOf(visit, config_);
}

}  // namespace Bayward
