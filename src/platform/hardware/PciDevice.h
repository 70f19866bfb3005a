// Devices on the PCI bus, and the hardware access objects through which they are read.
#pragma once

#include <map>

#include "platform/vek/Entity.h"

namespace Hardware {

struct PciDeviceAddr {
  std::uint16_t domain = 0;
  std::uint16_t bus = 0;
  std::uint8_t device = 0;
  std::uint8_t function = 0;

  static Vek::VekType* _fwkType();

  Vek::String8 stringValue() const {
    return Vek::format("%04x:%02x:%02x.%01x", domain, bus, device, function);
  }
  bool operator==(PciDeviceAddr const&) const = default;
};

class PciDeviceStatus : public Vek::Entity {
 public:
  PciDeviceStatus(Vek::Name name, PciDeviceAddr address)
      : Entity(std::move(name)), address_(address) {}
  PciDeviceAddr address() const { return address_; }

 private:
  PciDeviceAddr address_;
};

class PciDeviceStatusDir : public Vek::Typed<PciDeviceStatusDir> {
 public:
  using Typed::Typed;

  Vek::HashMap<PciDeviceStatus const> pciDeviceStatus;
};

}  // namespace Hardware

namespace Fru {

// A window of 32-bit registers on a device that comes and goes.
class HamImpl : public Vek::Typed<HamImpl> {
 public:
  static constexpr Vek::AttributeId hardwarePresentId = 258;

  class NotifieeConst : public Vek::NotifieeOf<HamImpl> {
   public:
    virtual void onHardwarePresent() {}
  };
  using Notifiee = Vek::WritingNotifiee<HamImpl>;

  HamImpl(Vek::Name name, std::uint32_t size) : Typed(std::move(name)), size_(size) {}

  bool hardwarePresent() const { return hardwarePresent_; }
  void hardwarePresentIs(bool present) {
    update(hardwarePresent_, present, hardwarePresentId, &NotifieeConst::onHardwarePresent);
  }

  // The register that is safe to read in order to find out whether the device answers.
  std::uint32_t probeOffset() const { return probeOffset_; }
  void probeOffsetIs(std::uint32_t offset) { probeOffset_ = offset; }

  std::uint32_t size() const { return size_; }
  // Raises the range exception for a register outside the window.
  std::uint32_t read32(std::uint32_t offset) const;
  // The device's side: what a register reads from now on.
  void registerIs(std::uint32_t offset, std::uint32_t value) { registers_[offset] = value; }

 private:
  std::uint32_t size_;
  std::uint32_t probeOffset_ = 0;
  bool hardwarePresent_ = false;
  std::map<std::uint32_t, std::uint32_t> registers_;
};

class PciHamImpl : public HamImpl {
 public:
  PciHamImpl(Vek::Name name, std::uint32_t size, Hardware::PciDeviceAddr address)
      : HamImpl(std::move(name), size), address_(address) {}

  Hardware::PciDeviceAddr address() const { return address_; }

  // Cleared by a user who expects the device to leave the bus.
  bool terminateOnHardwareRemoval() const { return terminateOnHardwareRemoval_; }
  void terminateOnHardwareRemovalIs(bool on) { terminateOnHardwareRemoval_ = on; }

 private:
  Hardware::PciDeviceAddr address_;
  bool terminateOnHardwareRemoval_ = true;
};

// The handle by which a configuration refers to a device. It is named for that PCI device.
class Ham : public Vek::Entity {
 public:
  Ham(Vek::Name device, Vek::Ptr<HamImpl> hamImpl)
      : Entity(std::move(device)), hamImpl_(std::move(hamImpl)) {}
  Vek::Ptr<HamImpl> hamImpl() const { return hamImpl_; }

 private:
  Vek::Ptr<HamImpl> hamImpl_;
};

}  // namespace Fru
