// The one owner of an operating-system descriptor.
#pragma once

#include <unistd.h>

#include <utility>

namespace Vek {

inline constexpr int noDescriptor = -1;

class UniqueFd {
 public:
  explicit UniqueFd(int descriptor = noDescriptor) : descriptor_(descriptor) {}
  UniqueFd(UniqueFd&& other) noexcept : descriptor_(other.release()) {}
  UniqueFd& operator=(UniqueFd other) noexcept {
    std::swap(descriptor_, other.descriptor_);
    return *this;
  }
  ~UniqueFd() {
    if (*this) ::close(descriptor_);
  }

  int get() const { return descriptor_; }
  explicit operator bool() const { return descriptor_ >= 0; }
  [[nodiscard]] int release() { return std::exchange(descriptor_, noDescriptor); }

 private:
  int descriptor_;
};

}  // namespace Vek
