// The storm's only source of chance. The standard fixes the engine's numbers but not what its
// distributions make of them, so a seed is the same storm everywhere only without those.
#pragma once

#include <initializer_list>
#include <random>

namespace Testing {

class Dice {
 public:
  explicit Dice(std::uint64_t seed) : engine_(seed) {}

  // From 0 to `count` - 1.
  std::size_t below(std::size_t count) { return engine_() % count; }
  bool oneIn(std::size_t count) { return below(count) == 0; }

  template <class T>
  T oneOf(std::initializer_list<T> choices) {
    return choices.begin()[below(choices.size())];
  }

  // Picks each row as often as its `weight` says.
  template <class Rows>
  auto const& weighted(Rows const& rows) {
    std::size_t total = 0;
    for (auto const& row : rows) total += row.weight;
    auto row = std::begin(rows);
    for (auto rest = below(total); rest >= row->weight; ++row) rest -= row->weight;
    return *row;
  }

 private:
  std::mt19937_64 engine_;
};

}  // namespace Testing
