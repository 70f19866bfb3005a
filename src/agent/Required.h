// Refusal of an argument that an object cannot do without.
#pragma once

#include "platform/vek/Exception.h"

namespace Bayward {

template <class T>
Vek::Ptr<T> const& required(Vek::Ptr<T> const& argument, char const* parameter, char const* type) {
  if (argument) return argument;
  Vek::throwRangeException(
      Vek::format("null %s parameter to constructor of Bayward::%s not allowed", parameter, type));
}

}  // namespace Bayward
