// The holders of the driver's state machines: a machine that its holder no longer keeps for the
// driver reacts to nothing, however it came to be let go of.
#include <gtest/gtest.h>

#include "driver/Holders.h"

namespace Testing {
namespace {

class Machine : public Vek::ReactorOwner {
 public:
  explicit Machine(Vek::Name name) : name_(std::move(name)) {}
  Vek::Name name() const { return name_; }
  bool builtFrom(Vek::Name const& name) const { return name == name_; }

 private:
  void forEachReactor(ReactorVisitor const&) const override {}
  Vek::Name name_;
};

constexpr Vek::Factory<Machine> machineIs{};

bool retired(Machine const& machine) {
  return !machine.hasNotificationActive() && !machine.vekInService();
}

TEST(MachineHolder, RetiresItsMachineWhenItGoesAndWhenItIsRemoved) {
  auto holder = Vek::make<Bayward::MachineHolder<Machine>>();
  auto const alone = holder->machineIs(machineIs, Vek::Name("alone"));
  EXPECT_FALSE(retired(*alone));
  holder = nullptr;
  EXPECT_TRUE(retired(*alone));

  Bayward::OwnedMachines<Machine> machines;
  auto const first = machines.create(machineIs, Vek::Name("fpga"));
  auto const kept = machines.begin();  // As a client's iterator keeps its holder.
  EXPECT_EQ(machines.remove("fpga"), first);
  EXPECT_TRUE(retired(*first));

  auto const second = machines.create(machineIs, Vek::Name("fpga"));
  auto const replacement = machines.create(machineIs, Vek::Name("fpga"));
  EXPECT_TRUE(retired(*second));
  EXPECT_FALSE(retired(*replacement));
}

}  // namespace
}  // namespace Testing
