// A card's configuration is filled in, and may change, while its driver runs. This keeps the
// driver's view of it, and the daughter cards in the card's status, in step with it.
#include "agent/Trace.h"
#include "driver/PcieCardDriver.h"

namespace Bayward {

using Card = Hardware::Card::PcieCardConfig;
using Driver = PcieCardDriver;

// Brings one named entry of a driver's collection in line with the card's. The card is asked for
// the current entity instead of being told what changed, so one path serves additions,
// replacements and deletions. It does nothing when the card or the driver is gone.
template <class Source, class Mirror>
void CardConfigReactor::follow(Source Card::*source, Mirror Driver::*mirror,
                               Vek::Name const& name) {
  auto const card = notifier();
  auto const driver = owner();
  if (!card || !driver) return;

  if (auto const entity = (*card.*source)(name)) {
    (*driver.*mirror).attach(*driver, entity);
  } else {
    (*driver.*mirror).detach(name);
  }
}

// Brings a whole collection in line, for when no single name is known. If the card holds A and B
// and the driver mirrors B and C, the first loop attaches A and B and the second detaches C.
template <class Source, class Mirror>
void CardConfigReactor::resynchronise(Source Card::*source, Mirror Driver::*mirror) {
  auto const card = notifier();
  auto const driver = owner();
  if (!card || !driver) return;

  for (auto const& entity : *card.*source) (*driver.*mirror).attach(*driver, entity);
  // Walks the mirror, not the source, because an entry that the card has dropped can be found only
  // here.
  for (auto element = (*driver.*mirror).begin(); element; ++element) {
    if (!(*card.*source)(element.key())) (*driver.*mirror).detach(element.key());
  }
}

void CardConfigReactor::onPowerControllerConfig(Vek::Name const& name) {
  follow(&Card::powerControllerConfig, &Driver::powerControllerConfig_, name);
}
void CardConfigReactor::onPowerControllerConfigvekImmediate() {
  resynchronise(&Card::powerControllerConfig, &Driver::powerControllerConfig_);
}

void CardConfigReactor::onPowerControllerStatus(Vek::Name const& name) {
  follow(&Card::powerControllerStatus, &Driver::powerControllerStatus_, name);
}
void CardConfigReactor::onPowerControllerStatusvekImmediate() {
  resynchronise(&Card::powerControllerStatus, &Driver::powerControllerStatus_);
}

void CardConfigReactor::onPointOfLoadStatus(Vek::Name const& name) {
  follow(&Card::pointOfLoadStatus, &Driver::pointOfLoadStatus_, name);
}
void CardConfigReactor::onPointOfLoadStatusvekImmediate() {
  resynchronise(&Card::pointOfLoadStatus, &Driver::pointOfLoadStatus_);
}

void CardConfigReactor::onPciFpgaStatus(Vek::Name const& name) {
  follow(&Card::pciFpgaStatus, &Driver::pciFpgaStatus_, name);
}
void CardConfigReactor::onPciFpgaStatusvekImmediate() {
  resynchronise(&Card::pciFpgaStatus, &Driver::pciFpgaStatus_);
}

void CardConfigReactor::onPartialReconfigStatus(Vek::Name const& name) {
  follow(&Card::partialReconfigStatus, &Driver::partialReconfigStatus_, name);
}
void CardConfigReactor::onPartialReconfigStatusvekImmediate() {
  resynchronise(&Card::partialReconfigStatus, &Driver::partialReconfigStatus_);
}

// The switch is a single entity and not a collection, so its current value is handed over as it
// is.
void CardConfigReactor::onPcieSwitchConfig() {
  if (notifier() && owner()) owner()->pcieSwitchConfigIs(notifier()->pcieSwitchConfig());
}

void CardConfigReactor::onPcieSwitchStatus() {
  if (notifier() && owner()) owner()->pcieSwitchStatusIs(notifier()->pcieSwitchStatus());
}

void CardConfigReactor::mirrorEverything() {
  onPowerControllerConfigvekImmediate();
  onPowerControllerStatusvekImmediate();
  onPointOfLoadStatusvekImmediate();
  onPciFpgaStatusvekImmediate();
  onPartialReconfigStatusvekImmediate();
  onPcieSwitchConfig();
  onPcieSwitchStatus();
}

// The driver must know the whole card before a readiness flag can move it on.
void CardConfigReactor::handleNewNotifier() {
  // Both readiness handlers run once here, because a flag may have been set before this reactor
  // was attached.
  mirrorEverything();
  react(&Driver::handleStandbyDomainConfigReady);
  react(&Driver::handlePreMainPowerDomainConfigReady);
}

// The id given here has to match the hook in handleNotification, through which a deferred change
// is replayed.
void CardConfigReactor::onReady() {
  deferOrReact(Card::readyId, &Driver::handleStandbyDomainConfigReady);
}

void CardConfigReactor::onPcieReady() {
  deferOrReact(Card::pcieReadyId, &Driver::handlePreMainPowerDomainConfigReady);
}

// A deferred change is remembered by name in daughterCard_, so that the replay can handle that
// daughter.
void CardConfigReactor::onDaughterCardConfig(Vek::Name const& name) {
  deferOrReact(Card::daughterCardConfigId, daughterCard_, name, &Driver::handleDaughterCardConfig);
}

// The form without a name goes over all the daughters, for when it is not known which one changed.
void CardConfigReactor::onDaughterCardConfig() { react(&Driver::mirrorDaughterCards); }

// Each attribute that is deferred above needs a hook here. The daughter cards have two handlers,
// one for a named entry and one for the whole collection.
void CardConfigReactor::handleNotification(Vek::ActivityConfig* activity) {
  using Self = CardConfigReactor;
  replay(activity,
         hook<Self>(Card::daughterCardConfigId, daughterCard_, &Self::onDaughterCardConfig,
                    &Self::onDaughterCardConfig),
         hook(Card::readyId, &Self::onReady), hook(Card::pcieReadyId, &Self::onPcieReady));
}

// The configuration decides: a daughter found there gets a status that points at it, and one that
// is missing loses its status. A driver without a configuration therefore also takes the deletion
// branch.
void PcieCardDriver::handleDaughterCardConfig(Vek::Name const& key) {
  auto const card = config();
  if (auto const daughter = card ? card->daughterCardConfig(key) : nullptr) {
    CARD_TRACE(1, "handleDaughterCardConfig: daughter " << key << " discovered");
    status_->daughterCardStatusIs(key)->configIs(daughter);
  } else {
    CARD_TRACE(1, "handleDaughterCardConfig: daughter " << key << " deleted");
    status_->daughterCardStatusDel(key);
  }
}

void PcieCardDriver::mirrorDaughterCards() {
  auto const card = config();
  // Without this return, the missing configuration would make each daughter look deleted.
  if (!card) return;
  for (auto const& daughter : card->daughterCardConfig) handleDaughterCardConfig(daughter->name());
  // The second pass finds statuses whose daughter is no longer configured. With daughters 1 and 2
  // configured and statuses 2 and 3 present, the first pass handles 1 and 2, and this one deletes
  // 3.
  for (auto const& entry : status_->daughterCardStatus()) {
    if (!card->daughterCardConfig(entry->name())) handleDaughterCardConfig(entry->name());
  }
}

}  // namespace Bayward
