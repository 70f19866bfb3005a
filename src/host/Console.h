// What the host prints: logs and card states to standard output, traces to standard error.
#pragma once

#include "sim/Chassis.h"

namespace Host {

// Takes the logs and the traces for as long as it lives. Times count from its making.
class Console {
 public:
  Console();
  Console(Console const&) = delete;
  Console& operator=(Console const&) = delete;
  ~Console();

  void printState(Vek::Name const& card, Sim::Card::CardState state) const;
  void printCards(Sim::Chassis const& chassis) const;

 private:
  void print(std::ostream& out, Vek::String8 const& text) const;

  Vek::Seconds start_ = Vek::now();
};

}  // namespace Host
