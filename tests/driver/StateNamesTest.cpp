// The numbers and text forms of the driver's enumerations, on which clients of the model rely.
#include "support/AgentTest.h"

namespace Testing {
namespace {

using Driver = Bayward::PcieCardDriver;

using StateNames = PlatformTest;

// Goes through the numbers in order and collects the names, so that one comparison fixes both the
// names and their order. Each value must also parse back to its number from its plain text and
// from its quoted form.
TEST_F(StateNames, EveryValueKeepsItsNumberAndParsesBack) {
  std::string names;
  for (unsigned number = 0; number < 32; ++number) {
    auto const state = Driver::DriverStateInstance(number);
    names += (std::ostringstream{} << state << ' ').str();
    EXPECT_EQ(Driver::DriverStateInstance(stringValue(state)), number);
    EXPECT_EQ(Vek::strepToValue<DriverState>(valueToStrep(state)), number);
  }
  // A name's place in this list is its number, counted from zero: unknown is 0, ecbOn is 9 and
  // waitToLogPowerOutage is 31. A state inserted in the middle would renumber those after it.
  EXPECT_EQ(names,
            "unknown waitForStandbyDomainConfig readyToPowerOn bringUp "
            "waitForNoPreMainPowerDomainConfig waitForPowerControllerInBringup "
            "waitForPowerControllerInPoweredOffByUser waitAfterEcbOff waitToPowerOn ecbOn "
            "waitForPointOfLoadsToPowerOn turnOnPowerController enableSmbus "
            "waitForPreMainPowerDomainConfig waitForPcieAndOrdo takePciePllOutOfReset "
            "waitForPciePllToLock takePcieOutOfReset setPcieSwitchConfigAsReadyToBeConfigured "
            "takeOrdoOutOfReset runFpgaUpgrade runFpgaReconfig runMbConfig poweredOn "
            "poweredOffByUser poweredOffReadyToBeTurnedOn aboutToBePoweredOff resetPcieAndPellams "
            "powerFailed hardReset tooHotToBePoweredOn waitToLogPowerOutage ");

  EXPECT_EQ(Driver::EjectorHandleStateInstance("ejectorHandleOpen"), 0U);
  EXPECT_EQ(valueToStrep(Driver::EjectorHandleStateInstance(1)), "'ejectorHandleClosed'");
  // The text form is also read without the quotes that valueToStrep puts around it.
  EXPECT_EQ(Vek::strepToValue<Driver::EjectorHandleState>("ejectorHandleUnknown"), 2U);
}

TEST_F(StateNames, WhatIsNoValuePrintsAsANumberAndDoesNotParse) {
  // The valid numbers end at 31, so 32 is the first without a name. The quoted form wraps the same
  // text that stringValue gives.
  EXPECT_EQ(valueToStrep(DriverState{32}), "'PcieCardDriver::DriverState(32)'");
  EXPECT_EQ(stringValue(Driver::EjectorHandleState{3}), "PcieCardDriver::EjectorHandleState(3)");

  auto const refusal = [](auto parse) { return errorOf<Vek::RangeException>(parse); };
  // Names must match exactly: another case, a trailing blank, a number written as text and the
  // printed form of a nameless value are all refused.
  for (char const* text : {"EcbOn", "ecbOn ", "9", "", "PcieCardDriver::DriverState(32)"}) {
    EXPECT_EQ(refusal([&] { Driver::DriverStateInstance(text); }), "DriverState") << text;
  }
  // A refused number is reported with the class in front of the enumeration's name, a refused text
  // without it.
  EXPECT_EQ(refusal([] { Driver::DriverStateInstance(32); }), "PcieCardDriver::DriverState");
  EXPECT_EQ(refusal([] { Driver::EjectorHandleStateInstance("unknown"); }), "EjectorHandleState");
  EXPECT_EQ(refusal([] { Driver::EjectorHandleStateInstance(3); }),
            "PcieCardDriver::EjectorHandleState");
}

}  // namespace
}  // namespace Testing
