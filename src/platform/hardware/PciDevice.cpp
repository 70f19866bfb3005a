#include "platform/hardware/PciDevice.h"

#include "platform/vek/introspection/ValueIf.h"

Vek::VekType* Hardware::PciDeviceAddr::_fwkType() {
  return Vek::valueType<PciDeviceAddr>("Hardware::PciDeviceAddr");
}

namespace Fru {

std::uint32_t HamImpl::read32(std::uint32_t offset) const {
  if (std::uint64_t{offset} + sizeof(std::uint32_t) > size_) {
    Vek::throwRangeException(Vek::format("%s has no register at 0x%x", name(), offset));
  }
  auto const found = registers_.find(offset);
  return found == registers_.end() ? 0 : found->second;
}

}  // namespace Fru
