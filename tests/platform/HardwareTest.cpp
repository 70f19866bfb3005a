// The few places where the hardware model does more than store a value.
#include <set>

#include "platform/hardware/CardStatus.h"
#include "support/PlatformTest.h"

namespace Testing {
namespace {

using HardwareModel = PlatformTest;
using Hardware::Card::CardStatus;

// Names are tried that could leave the directory, such as "..", "../x" and "/etc/x", next to names
// that a careless encoding would merge.
TEST_F(HardwareModel, EveryCardNameGetsAPipeOfItsOwnInsideTheRunDirectory) {
  EXPECT_EQ(CardStatus::powerRequestPipePath("Fabric1"), (directory() / "Fabric1.pipe").string());

  // A set, so that an insertion that fails betrays two names with the same path. If the escape
  // sign were not itself escaped, "a/b" and "a%2Fb" would collide.
  std::set<std::filesystem::path> paths;
  for (auto const& name : std::vector<std::string>{"",
                                                   ".",
                                                   "..",
                                                   "../x",
                                                   "/etc/x",
                                                   "a",
                                                   "a/",
                                                   "a/b",
                                                   "a_b",
                                                   "a%2Fb",
                                                   "a%252Fb",
                                                   "a\nb",
                                                   {'a', '\0', 'b'},
                                                   {'a', '\0', 'c'}}) {
    // Through a C string, as the system calls will see it.
    std::filesystem::path const path = CardStatus::powerRequestPipePath(name).c_str();
    // The parent must be the run directory itself, so a slash in a name may not open a level below
    // it either.
    EXPECT_EQ(path.parent_path(), directory()) << name;
    EXPECT_TRUE(path.string().ends_with(".pipe")) << name;
    EXPECT_TRUE(paths.insert(path).second) << name;
  }
}

// The window is 0x100 bytes and a register takes four. At 0xfc it ends exactly at 0x100 and fits,
// at 0xfd one byte sticks out.
TEST_F(HardwareModel, ARegisterMustLieWhollyInsideItsWindow) {
  auto const device = Vek::make<Fru::HamImpl>("device", 0x100);
  device->registerIs(0xfc, 7);
  EXPECT_EQ(device->read32(0xfc), 7u);
  // The last offset is there for the sum: 0xfffffffe plus 4 wraps round to 2 in 32 bits and would
  // pass a check that adds first.
  for (std::uint32_t const offset : {0xfdu, 0x100u, 0xfffffffeu}) {
    EXPECT_THROW(device->read32(offset), Vek::RangeException) << offset;
  }
}

}  // namespace
}  // namespace Testing
