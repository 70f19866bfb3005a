#include "model/Description.h"

#include "platform/vek/Activity.h"

namespace Bayward {

void Description::takes(std::span<Parameter const> arguments) {
  for (auto const& argument : arguments) takes(argument);
}

Row& Description::announced(Id id, char const* name, Row::TypeAccessor type,
                            EntryFlags const& flags) {
  return rows_.emplace_back(Row{id, name, type, flags});
}

void Description::activity(EntryFlags const& flags) {
  announced(Vek::noAttribute, "vekFwkActivity", Vek::ActivityConfig::_fwkType, flags);
}

void Description::key() { announced(Vek::noAttribute, "fwkKey", Vek::Name::_fwkType, Flags::key); }

void Description::reactorSwitches() {
  auto const hook = [this](char const* name, char const* parameter) {
    announced(Vek::noAttribute, name, Vek::typeOf<void>, Flags::frameworkHook)
        .parameters.push_back({parameter, "bool"});
  };
  hook("hasNotificationActiveIs", "hasNotificationActiveIs");
  hook("vekDoZombieReactors", "on");
}

Row& Description::add(char const* name, Row::TypeAccessor type, EntryFlags const& flags,
                      Vek::Attribute attribute, std::span<Parameter const> parameters) {
  auto& row = announced(attribute.id, name, type, flags);
  row.parameters.assign(parameters.begin(), parameters.end());
  row.attribute = std::move(attribute);
  return row;
}

}  // namespace Bayward
