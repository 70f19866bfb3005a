// Each kind of attribute once, on a running agent: what it does, and in which order it refuses.
#include "introspection/Client.h"

namespace Testing {
namespace {

using namespace Bayward;

// Members initialise in declaration order, so the agent must be running before the interfaces
// below it are looked up. cardDriver and constDriver stand over one driver and differ in
// constness, which lets a test compare the two directly.
class GenericAttribute : public IntrospectionTest {
 protected:
  Sim::Card& card = powerOn();
  If const agent = wrap(root());
  If const reactor = get(agent, "reactor");
  If const cardDriver = get(reactor, "pcieCardDriver", name(firstCard));
  If const constDriver = wrap(driver(), asConst);
};

TEST_F(GenericAttribute, AValueIsReadAsACopyAndWrittenThroughItsMutator) {
  // Taken while the card is powered on, so that it can be compared after the write below.
  auto const before = get(cardDriver, "state");
  auto const previous = driver()->previousState();
  // Writing a plain value hands nothing back, so the result is null.
  EXPECT_FALSE(set(cardDriver, "state", wrap(DriverState::tooHotToBePoweredOn)));

  // A bare store into the field would not move this pin; its level shows that the write went
  // through the driver's own handling of a new state.
  EXPECT_EQ(card.pinConfig(Signal::pcieReset)->value(), Hardware::Gpio::high);
  EXPECT_EQ(driver()->previousState(), previous);
  // Still poweredOn although the driver has moved on, so the interface holds its own value and not
  // a view of the field.
  EXPECT_EQ(as<DriverState>(before), DriverState::poweredOn);
  EXPECT_FALSE(before->isConst());
  EXPECT_TRUE(get(constDriver, "state")->isConst());
}

TEST_F(GenericAttribute, AConstantIsFixedAndAComputedValueIsAskedAnew) {
  EXPECT_EQ(as<std::uint8_t>(get(reactor, "maxHardResets")), 3);
  EXPECT_TRUE(as<bool>(get(cardDriver, "powerEnabled")));
  // The attribute is backed by a computation, so the same read gives another answer once settle()
  // has let the request take effect.
  chassis.requestPowerOff(firstCard);
  settle();
  EXPECT_FALSE(as<bool>(get(cardDriver, "powerEnabled")));
}

TEST_F(GenericAttribute, AReferenceIsConstWhenItsObjectOrItsOwnersInterfaceIs) {
  EXPECT_EQ(as<Hardware::Card::CardStatus*>(get(cardDriver, "status")), card.status().get());
  EXPECT_FALSE(get(cardDriver, "status")->isConst());
  EXPECT_TRUE(get(constDriver, "status")->isConst());
  // Const even through the mutable driver, because the object itself is held as const.
  // configReactor below has no such limit and follows the interface it was asked through.
  EXPECT_TRUE(get(cardDriver, "powerFuse")->isConst());
  EXPECT_FALSE(get(cardDriver, "configReactor")->isConst());
  EXPECT_TRUE(get(constDriver, "configReactor")->isConst());
}

TEST_F(GenericAttribute, WritingAReferenceMovesItsReactor) {
  auto const pin = get(cardDriver, "tempAlertPinStatus");
  set(cardDriver, "tempAlertPinStatus", nullptr);
  EXPECT_FALSE(get(cardDriver, "tempAlertPinStatus"));
  // With the reference cleared, nothing in the driver listens to this pin, so raising it must
  // leave the card powered on.
  card.hold(Signal::tempAlert, Hardware::Gpio::high);
  settle();
  EXPECT_EQ(driver()->state(), DriverState::poweredOn);

  set(cardDriver, "tempAlertPinStatus", get(cardDriver, "dpmAlertPinStatus"));
  set(cardDriver, "tempAlertPinStatus", pin);
  // There is no settle() since the pin was put back: attaching to a pin that is already high makes
  // the driver act at once, without waiting for another change.
  EXPECT_EQ(driver()->state(), DriverState::tooHotToBePoweredOn);
}

TEST_F(GenericAttribute, AChildIsFoundReplacedAndTakenAway) {
  constexpr char const* child = "supePciePortResetter";
  // The mutator creates the child from its arguments and returns whichever child is then in place.
  auto const create = [&](bool flag) {
    return as<Vek::Ptr<SupePciePortResetter>>(
        set(cardDriver, child, list({name("r"), wrap(flag)})));
  };
  // Equal arguments give back the child that exists; a changed flag replaces it with a new object.
  auto const first = create(true);
  EXPECT_EQ(create(true), first);
  auto const second = create(false);
  EXPECT_NE(second, first);
  EXPECT_FALSE(as<bool>(get(get(cardDriver, child), "powerOffInProgress")));

  // Deleting returns the child that was taken out. Deleting again is no error and gives null.
  EXPECT_EQ(as<SupePciePortResetter*>(perform(cardDriver, child, opDel)), second.get());
  EXPECT_FALSE(perform(cardDriver, child, opDel));
  EXPECT_FALSE(get(cardDriver, child));
}

TEST_F(GenericAttribute, ACollectionOfReferencesFilesAnObjectUnderItsOwnName) {
  constexpr char const* collection = "pointOfLoadStatus";
  // Count and version take no key, so the text passed here must be ignored, although a text is
  // refused as a key where one is needed.
  auto const number = [&](Op::OpId op) {
    return as<std::uint32_t>(perform(cardDriver, collection, op, text("ignored")));
  };
  auto const rail = Vek::make<Hardware::PowerController::ControllerStatus>("rail");
  auto const version = number(opVersion);

  // No key is passed: the object's own name, "rail", becomes the key. The count of 3 includes it.
  EXPECT_FALSE(set(cardDriver, collection, wrap(rail)));
  EXPECT_EQ(number(opCount), 3u);
  // The version moves when an entry is added, so a client can notice a change without comparing
  // the entries.
  EXPECT_NE(number(opVersion), version);
  EXPECT_TRUE(as<bool>(perform(cardDriver, collection, opHasKey, name("rail"))));
  EXPECT_TRUE(get(cardDriver, collection, name("rail"))->isConst());

  EXPECT_EQ(as<Vek::Entity*>(perform(cardDriver, collection, opDel, name("rail"))), rail.get());
  EXPECT_FALSE(as<bool>(perform(cardDriver, collection, opHasKey, name("rail"))));
  EXPECT_FALSE(get(cardDriver, collection, name("rail")));
  // A key that is absent gives null on both read and delete, unlike a missing key, which is
  // refused.
  EXPECT_FALSE(perform(cardDriver, collection, opDel, name("rail")));
}

TEST_F(GenericAttribute, ADriverThatWasTakenOutCanBeBuiltAgainFromItsArguments) {
  // The elements follow the mutator's parameters by position: the activity is 0, config 1 and
  // status 2, which is why element 2 is cleared further down.
  Vek::GenericIf::List::Elements args{wrap(driver()->vekFwkActivity())};
  for (auto const* each : {"config", "status", "powerFuse", "powerFuseEjector",
                           "pciDeviceStatusDir", "clock", "entityManager"}) {
    args.push_back(get(cardDriver, each));
  }
  auto const first = driver();
  // Arguments equal to those of the present driver return it instead of building a second one.
  EXPECT_EQ(as<PcieCardDriver*>(set(reactor, "pcieCardDriver", list(args))), first.get());

  // Taking the driver out does not touch the hardware, so the card stays powered and the rebuilt
  // driver can find it running.
  perform(reactor, "pcieCardDriver", opDel, name(firstCard));
  EXPECT_EQ(card.state(), CardState::poweredOn);
  auto withoutStatus = args;
  withoutStatus[2] = nullptr;
  EXPECT_THAT(refusalOf([&] { set(reactor, "pcieCardDriver", list(withoutStatus)); }),
              testing::StartsWith("range: null status parameter"));
  // The failed construction leaves no half-built driver in the reactor.
  EXPECT_FALSE(driver());

  auto const second = set(reactor, "pcieCardDriver", list(args));
  EXPECT_EQ(as<PcieCardDriver*>(second), driver().get());
  EXPECT_NE(driver(), first);
  // The new driver starts from the card as it finds it and does not power it up afresh.
  EXPECT_EQ(driver()->state(), DriverState::poweredOn);
}

TEST_F(GenericAttribute, AnUpgradeMachineIsNotBuiltWithoutOneOfItsEntities) {
  auto const& fpga = insert({.fpgas = {{}}}, "Fabric2").fpga();
  Vek::GenericIf::List::Elements const args{text(firstCard),
                                            wrap(fpga.config),
                                            wrap(fpga.status),
                                            get(cardDriver, "pciDeviceStatusDir"),
                                            get(cardDriver, "pcieSwitchConfig"),
                                            wrap(fpga.device),
                                            wrap(fpga.device),
                                            get(cardDriver, "clock"),
                                            wrap(30.0)};
  // Names are read from the registered definition, so each refusal is checked against the
  // parameter that was really left out.
  auto const& parameters =
      cardDriver->type()->attrNode().attr("upgradableFpgaSm")->definition().parameterNames;

  // One argument at a time is null while the other eight stay valid, so the error must name that
  // position, be it an entity, the key or the number.
  for (std::size_t position = 0; position < args.size(); ++position) {
    auto lacking = args;
    lacking[position] = nullptr;
    // The mutator spells the parameter that gives the key with a capital.
    auto const named = parameters[position].str().substr(1);
    EXPECT_THAT(refusalOf([&] { set(cardDriver, "upgradableFpgaSm", list(lacking)); }),
                testing::HasSubstr(named));
  }
  // Checked before the good call, so that the machine built below cannot hide one left over from a
  // refusal.
  EXPECT_TRUE(driver()->upgradableFpgaSmMap().empty());

  auto const machine = set(cardDriver, "upgradableFpgaSm", list(args));
  // The driver was not among the arguments; the mutator supplies its own object as the owner.
  EXPECT_EQ(as<PcieCardDriver*>(get(machine, "pcieCardDriver")), driver().get());
}

TEST_F(GenericAttribute, AMethodRunsAlsoThroughAConstInterface) {
  // Constness limits writes, not calls: methods are reached by opGet. The result takes on the
  // constness of the interface.
  auto const allOn = call(constDriver, "allEcbPins", {wrap(true)});
  EXPECT_TRUE(as<bool>(allOn));
  EXPECT_TRUE(allOn->isConst());

  // Null because the method returns nothing; its effect shows in the log, which must be awaited
  // before the first text is read.
  EXPECT_FALSE(call(constDriver, "handlePowerCyclePipe", {text("by hand")}));
  EXPECT_TRUE(runUntilLogged("HARDWARE_CARD_POWER_CYCLE"));
  EXPECT_THAT(loggedTexts("HARDWARE_CARD_POWER_CYCLE")[0], testing::HasSubstr("by hand"));
}

TEST_F(GenericAttribute, AnIdThatTheClassDoesNotOwnIsServedByItsBases) {
  EXPECT_EQ(as<Vek::Name>(get(agent, "name")), Sim::agentName);
  EXPECT_EQ(as<Vek::String8>(get(get(agent, "zorlanCardSsoSm"), "switchoverStageName")),
            "CardPowerAgents");
  auto const count = get(reactor, "hardResetCount", name(firstCard));
  // The generic call must agree with the direct one, whatever the value is.
  EXPECT_EQ(as<bool>(call(count, "vekHasAttrLogInterface")),
            as<HardResetCount*>(count)->vekHasAttrLogInterface());

  // The ids go straight to attributeOp, since a lookup by name could not produce them. After the
  // bases have been tried too, the error names the object's own class.
  for (Vek::AttributeId const id : {INT32_MIN, -1, 0, 129, 205, 232, INT32_MAX}) {
    EXPECT_EQ(refusalOf([&] {
                cardDriver->attributeOp({id, opGet}, nullptr, nullptr);
              }),
              "unknown: PcieCardDriver");
  }
}

// Many rows carry two faults, so the error shows which check comes first. Constness precedes even
// an unknown name, then comes a needless key, then whether the op is supported. For argument
// lists, each argument is converted first, surplus ones are refused next, and the constructor's
// own checks come last: two nulls for delayLogSm are "surplus", a single null is "range".
TEST_F(GenericAttribute, RefusalsComeInTheirOrderAndChangeNothing) {
  struct Refusal {
    If object;
    char const* attribute;
    // opSet is 128 and opDel 129. On a const interface the made-up op 200 is refused as a
    // modification, while -1 passes that check and fails as unsupported.
    Op::OpId op;
    // Method arguments travel here as a list, so a list given as the value leaves the method
    // without arguments and is refused.
    If key;
    If value;
    char const* error;
  };
  constexpr char const* constError = "const: attempting to modify a const instance";
  constexpr char const* listError = "type: Vek::GenericIf::List_";
  auto const key = name("key");
  auto const off = wrap(DriverState::poweredOffByUser);
  auto const& d = cardDriver;

  Refusal const refusals[] = {
      {constDriver, "state", opSet, key, off, constError},
      {constDriver, "noSuchAttribute", opDel, {}, {}, constError},
      {constDriver, "state", Op::OpId{200}, {}, {}, constError},
      {constDriver, "state", Op::OpId{-1}, {}, {}, "op -1: state"},

      {d, "state", opDel, key, {}, "index: state"},
      {d, "state", opDel, {}, {}, "op 129: state"},
      {d, "state", opSet, {}, {}, "type: state"},
      {d, "state", opSet, {}, wrap(UpgradableFpgaSm::checkForUpgrade), "type: SmState"},
      {d, "state", opSet, {}, wrap(std::uint32_t{3}), "type: U32"},
      {d, "simulationTimeout", opSet, {}, wrap(1.0), "op 128: simulationTimeout"},
      {d, "status", opSet, {}, {}, "op 128: status"},
      {d,
       "ecbOn1PinConfig",
       opSet,
       {},
       get(d, "ecbOn1PinStatus"),
       "type: Hardware::Gpio::PinStatus"},

      {d, "delayLogSm", opSet, key, {}, "index: delayLogSm"},
      {d, "delayLogSm", opCount, {}, {}, "op 1: delayLogSm"},
      {d, "delayLogSm", opSet, {}, get(d, "clock"), listError},
      {d, "delayLogSm", opSet, {}, list(), "type: clock"},
      {d, "delayLogSm", opSet, {}, list({nullptr, nullptr}), "surplus: delayLogSm"},
      {d,
       "delayLogSm",
       opSet,
       {},
       list({nullptr}),
       "range: null clock parameter to constructor of Bayward::CardPipePowerCycleLogSm not "
       "allowed"},
      {d, "supePciePortResetter", opSet, {}, list({nullptr, key, key}), "type: name"},

      {d, "pointOfLoadStatus", opGet, {}, {}, "type: name"},
      {d, "pointOfLoadStatus", opHasKey, {}, {}, "type: name"},
      {d, "pointOfLoadStatus", opDel, text("a text"), {}, "type: Vek::String"},
      {d, "pointOfLoadStatus", opSet, key, {}, "index: pointOfLoadStatus"},
      {d, "pointOfLoadStatus", Op::OpId{4}, key, {}, "op 4: pointOfLoadStatus"},
      {reactor, "hardResetCount", opSet, key, list({key}), "index: hardResetCount"},
      {reactor, "hardResetCount", opSet, {}, list({key, key}), "surplus: hardResetCount"},

      {d, "doSetState", opSet, {}, {}, "op 128: doSetState"},
      {d, "doSetState", opGet, {}, list({off}), listError},
      {d, "doSetState", opGet, off, {}, listError},
      {d, "doSetState", opGet, list(), {}, "type: newState"},
      {d, "doSetState", opGet, list({nullptr}), {}, "type: newState"},
      {d, "doSetState", opGet, list({off, off}), {}, "surplus: doSetState"},
      {d, "doPowerOffPrimaryEcb", opGet, list({nullptr}), {}, "surplus: doPowerOffPrimaryEcb"},
      {agent,
       "doMountsComplete",
       opGet,
       list({wrap(Statra::mountSuccess_)}),
       {},
       "type: entityManager"},
  };

  // Several rows try to replace this child, so its identity is kept for comparison after the loop.
  auto const logSm = driver()->delayLogSm();
  recordTraces("Card");
  for (auto const& row : refusals) {
    EXPECT_EQ(refusalOf([&] { perform(row.object, row.attribute, row.op, row.key, row.value); }),
              row.error);
  }
  // No trace, no replaced child, no cleared pin and no added count: a refusal must come before the
  // first side effect.
  EXPECT_THAT(traces, testing::IsEmpty());
  EXPECT_EQ(driver()->delayLogSm(), logSm);
  EXPECT_TRUE(driver()->ecbOn1PinConfig());
  EXPECT_EQ(root()->reactor()->hardResetCountMap().size(), 1u);
}

}  // namespace
}  // namespace Testing
