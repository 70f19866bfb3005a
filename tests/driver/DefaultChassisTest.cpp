// The chassis that the host program simulates unless told otherwise, end to end: its cards share
// the supply a second apart, and the one whose FPGA is behind comes up last, after its upgrade.
#include "support/AgentTest.h"

namespace Testing {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

using DefaultChassis = AgentTest;

TEST_F(DefaultChassis, PowersOnASecondApartAndTheUpgradedCardComesLast) {
  chassis.insertDefaultCards();
  ASSERT_TRUE(runUntilAllOn());

  auto const on = [](char const* card, Vek::Seconds time) {
    return testing::AllOf(testing::Field(&Log::text, HasSubstr(card)),
                          testing::Field(&Log::time, testing::DoubleNear(time, 0.1)));
  };
  EXPECT_THAT(logged("HARDWARE_CARD_POWERED_ON"),
              ElementsAre(on("Fabric1", 3.1), on("Fabric2", 4.1), on("Fabric3", 5.1),
                          on("Fabric4", 6.1 + 3.1)));
  EXPECT_EQ(logged("HARDWARE_FPGA_UPGRADED").size(), 1);
  EXPECT_EQ(logs.size(), 5);

  EXPECT_TRUE(chassis.card("Fabric2").status()->daughterCardStatus()("Daughter1"));
  EXPECT_THAT(chassis.card("Fabric3").fpga().invocations(), testing::IsEmpty());
  EXPECT_EQ(chassis.card("Fabric4").fpga().invocations().size(), 2);
  EXPECT_EQ(chassis.card("Fabric4").fpga().revision(), 44);
}

}  // namespace
}  // namespace Testing
