#include "platform/hardware/CardStatus.h"

#include <cctype>

#include "platform/hardware/Supervisor.h"
#include "platform/vek/introspection/ValueIf.h"

namespace Hardware::Card {

Vek::VekType* CardStatus::_fwkType_CardState() { return Vek::valueType<CardState>(); }

Vek::String8 CardStatus::powerRequestPipePath(Vek::Name const& cardName) {
  std::string component;
  for (unsigned char const character : cardName.str()) {
    if (character == '/' || character == '%' || std::iscntrl(character)) {
      component += Vek::format("%%%02X", character).str();
    } else {
      component += static_cast<char>(character);
    }
  }
  return Fru::runDirectory().str() + '/' + component + ".pipe";
}

Vek::Ptr<DaughterCard::DaughterCardStatus> CardStatus::daughterCardStatusIs(Vek::Name const& name) {
  if (!daughterCardStatus_(name)) {
    daughterCardStatus_.insert(Vek::make<DaughterCard::DaughterCardStatus>(name));
  }
  return daughterCardStatus_(name);
}

Vek::Ptr<CardStatus> Status::cardStatusIs(Vek::Name const& name, std::uint32_t statusNumber) {
  if (auto existing = cardStatus(name)) return existing;
  auto status = Vek::make<CardStatus>(name, statusNumber);
  cardStatus_.insert(status);
  notifyKey(cardStatusId, &NotifieeConst::onCardStatus, name);
  return status;
}

void Status::cardStatusDel(Vek::Name const& name) {
  if (auto const status = cardStatus_.erase(name)) {
    notifyKey(cardStatusId, &NotifieeConst::onCardStatus, status->name());
  }
}

}  // namespace Hardware::Card
