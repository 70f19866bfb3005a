/*
 * Turns log records, trace records and card states into lines of text. The constructor installs
 * two sinks that call back into this object, and the destructor takes them out again before it
 * goes. Single lines pass through print, which stamps them with the seconds since start_; the card
 * table is written directly, with its change times on the same scale.
 */
#include "host/Console.h"

#include <iostream>

#include "platform/vek/Log.h"
#include "platform/vek/Trace.h"

namespace Host {
namespace {

Vek::String8 extrasOf(Sim::Card& card) {
  Vek::String8 text;
  auto const add = [&](Vek::String8 const& extra) {
    text = text.empty() ? extra : text + ", " + extra;
  };
  if (auto const status = card.status()) {
    for (auto const& daughter : status->daughterCardStatus()) add(daughter->name());
  }
  for (auto const& fpga : card.fpgas()) {
    // An FPGA that reports no revision is shown as revision 0.
    add(Vek::format("%s revision %d", fpga.config->name(), fpga.revision().value_or(0)));
  }
  return text.empty() ? "-" : text;
}

}  // namespace

Console::Console() {
  Vek::logSinkIs([this](Vek::LogRecord const& record) {
    print(std::cout, Vek::format("%s %d %s", record.handle.id(),
                                 static_cast<int>(record.handle.severity()), record.text.c_str()));
  });
  Vek::traceSinkIs([this](Vek::TraceRecord const& record) {
    print(std::cerr,
          Vek::format("%s/%d %s", record.facility.name(), record.level, record.text.c_str()));
  });
}

Console::~Console() {
  Vek::logSinkIs(nullptr);
  Vek::traceSinkIs(nullptr);
}

void Console::printState(Vek::Name const& card, Sim::Card::CardState state) const {
  print(std::cout, card + " is " + Vek::stringValue(state));
}

void Console::printCards(Sim::Chassis const& chassis) const {
  constexpr char const* row = "%-12s %-14s %9s  %s\n";
  std::cout << '\n' << Vek::format(row, "Card", "State", "Since", "Carries");
  for (auto const& [name, card] : chassis.cards()) {
    // The status is read only once the state is known, because a card can be without one, as the
    // test in extrasOf allows for.
    auto const since =
        card->state() == Sim::Card::CardState::unknown
            ? "-"
            : Vek::format("%.3f", card->status()->lastCardStateChangeTime() - start_);
    std::cout << Vek::format(row, name, Vek::stringValue(card->state()), since, extrasOf(*card));
  }
  std::cout.flush();
}

void Console::print(std::ostream& out, Vek::String8 const& text) const {
  out << Vek::format("%.3f %s\n", Vek::now() - start_, text) << std::flush;
}

}  // namespace Host
