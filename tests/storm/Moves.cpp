// Everything that a storm can do to the chassis, and the ways in which it lets time pass.
#include "storm/Storm.h"

namespace Testing {
namespace {

using Hardware::Xilinx::ReconfigState;
using Sim::ToolBehaviour;
namespace Gpio = Hardware::Gpio;

constexpr Vek::Seconds millisecond = 0.001;
constexpr Vek::Seconds minute = 60.0;
constexpr Vek::Seconds hour = 60 * minute;

// An upper bound that is itself left out: a pause for steps draws 0 to 15.
constexpr std::size_t stepsOfAPowerUp = 16;
// Enough for a card to use up its hard resets. One that goes round in circles would add nothing.
constexpr std::size_t mostChangesInAPause = 50;

// One more than the 65535 that a 16-bit revision can hold, so no installed revision can ever equal
// it.
constexpr std::uint32_t revisionTooLarge = 0x10000;
constexpr std::size_t moreThanOneRead = 5000;

// A card runs without any of these.
constexpr Signal optionalPins[] = {
    Signal::tempAlert,   Signal::clkReset,      Signal::fpgaReset,    Signal::ecbOn2,
    Signal::dpmAlert,    Signal::port1Upstream, Signal::pcieFatalErr, Signal::smbusEnable,
    Signal::fpgaProgram, Signal::ejectorClosed, Signal::powerCycle};

}  // namespace

// No storm does without the first.
std::vector<Storm::Move> const Storm::actions = {
    {"hold an input", 10, [](Storm& s) { s.holdAnyInput(); }},
    {"glitch", 10, [](Storm& s) { s.glitch(); }},
    {"release the inputs", 8, [](Storm& s) { s.card().releaseAll(); }},
    {"overheat", 1, [](Storm& s) { s.card().hold(Signal::tempAlert, Gpio::high); }},
    {"lose power", 2, [](Storm& s) { s.card().hold(Signal::powerGood, Gpio::low); }},
    {"lose the link", 1, [](Storm& s) { s.card().hold(Signal::pcieFatalErr, Gpio::high); }},
    {"move the ejector", 3, [](Storm& s) { s.moveEjector(); }},

    {"request power-off", 3, [](Storm& s) { s.chassis.requestPowerOff(s.target_); }},
    {"withdraw power-off", 6, [](Storm& s) { s.chassis.withdrawPowerOff(s.target_); }},
    {"report readiness", 2, [](Storm& s) { s.reportPowerOffReadiness(); }},
    {"cycle by the fuse", 4, [](Storm& s) { s.requestPowerCycleAtAnyTime(); }},
    {"cycle by the pipe", 4, [](Storm& s) { s.writeToPipe(powerCycleMessage("100%n\nstorm")); }},
    {"write junk", 2, [](Storm& s) { s.writeJunk(); }},

    {"change the tools", 2, [](Storm& s) { s.changeTools(); }},
    {"change the images", 2, [](Storm& s) { s.changeImages(); }},
    {"change the reconfigurations", 2, [](Storm& s) { s.changeReconfigOutcomes(); }},

    {"pull the card", 1, [](Storm& s) { s.card().presentIs(false); }},
    {"push the card in", 3, [](Storm& s) { s.card().presentIs(true); }},
    {"swap the card", 2, [](Storm& s) { s.insertAnyCard(); }},
    {"stop the agent", 1, [](Storm& s) { s.chassis.stopAgent(); }},
    {"start the agent anew", 2, [](Storm& s) { s.startAgent(); }},

    {"hold on as a client", 4, [](Storm& s) { s.takeHold(); }},
    {"call what a client holds", 8, [](Storm& s) { s.callWhatIsDropped(); }},
};

// Most states last milliseconds or less, and only the first three pauses end in them.
std::vector<Storm::Move> const Storm::pauses = {
    {"pause for turns of the loop", 4, [](Storm& s) { s.passTurns(s.dice_.below(4)); }},
    {"pause for a step", 3, [](Storm& s) { s.passSteps(1); }},
    {"pause for steps", 8, [](Storm& s) { s.passSteps(s.dice_.below(stepsOfAPowerUp)); }},
    {"pause for seconds", 3, [](Storm& s) { s.passUpTo(6.0); }},
    {"pause for minutes", 2, [](Storm& s) { s.passUpTo(3 * minute); }},
    {"pause for hours", 1, [](Storm& s) { s.passUpTo(2 * hour); }},
};

// The initializers of a braced list are evaluated in the order written, so each field takes its
// own draw from the dice. Moving, adding or dropping a draw changes every later one, and a known
// seed then gives another storm. With two serial numbers to choose from, a swap often brings the
// same one back, and the referee then keeps its count of hard resets.
Sim::CardMakeup Storm::anyMakeup() {
  Sim::CardMakeup makeup{.serialNumber = dice_.oneOf({"SN-A", "SN-B"}),
                         .controllers = dice_.below(3),
                         .pointsOfLoad = dice_.below(3),
                         .pcieSwitch = !dice_.oneIn(6),
                         .bridgeNamesCard = !dice_.oneIn(3),
                         .ordoPciHotpluggable = dice_.oneIn(2),
                         .powerCycleStandbyDomainOnFailure = dice_.oneIn(2)};
  for (auto const pin : optionalPins) {
    if (dice_.oneIn(5)) makeup.withoutPins.insert(pin);
  }
  // Here both ECB pins go together. The first is never missing alone, while the second can also be
  // left out by the loop above.
  if (dice_.oneIn(6)) makeup.withoutPins.insert({Signal::ecbOn1, Signal::ecbOn2});
  if (dice_.oneIn(4)) makeup.daughterCards = {"Daughter1"};
  // The dice are thrown once, when the loop starts: half of the cards get no FPGA, a quarter get
  // one and a quarter two.
  for (auto count = dice_.oneOf({0, 0, 1, 2}); count > 0; --count) {
    makeup.fpgas.push_back(anyFpga());
  }
  for (auto count = dice_.oneOf({0, 0, 1, 2}); count > 0; --count) {
    makeup.partialReconfigs.push_back(anyReconfigOutcome());
  }
  return makeup;
}

// Half of the FPGAs start at revision 1, a quarter at 2 and a quarter with none installed.
Sim::FpgaMakeup Storm::anyFpga() {
  return {.upgradable = !dice_.oneIn(6),
          .installedRevision = dice_.oneOf<std::optional<std::uint16_t>>({1, 1, 2, std::nullopt}),
          .spi = dice_.oneIn(3),
          .configure = anyToolBehaviour(),
          .program = anyToolBehaviour()};
}

// Two runs in three succeed. Hanging is listed twice, so it takes one in six, and failing and
// dying one in twelve each.
ToolBehaviour Storm::anyToolBehaviour() {
  using enum ToolBehaviour;
  return dice_.oneIn(3) ? dice_.oneOf({fails, dies, hangs, hangs}) : succeeds;
}

ReconfigState Storm::anyReconfigOutcome() {
  using enum ReconfigState;
  return dice_.oneIn(3) ? dice_.oneOf({underWay, failed, staticUpgradeFailed, staticUpgraded})
                        : done;
}

// Holds one input of the target card at a random level and returns it, so that a glitch can
// release the same one. Rails take controller states and the other inputs take pin levels. A
// failed rail is listed twice and comes up two times in six.
Sim::Input Storm::holdAnyInput() {
  using enum ControllerState;
  auto const inputs = card().inputs();
  auto const input = inputs[dice_.below(inputs.size())];
  bool const rail = input.signal == Signal::controller || input.signal == Signal::pointOfLoad;
  auto const level =
      rail ? dice_.oneOf<Sim::Level>({unknown, off, changing, on, failed, failed})
           : dice_.oneOf<Sim::Level>({Gpio::low, Gpio::high, Gpio::low, Gpio::high, Gpio::notRead});
  tell("  ", input.signal, input.index, "reads", level.value);
  card().hold(input, level);
  return input;
}

// Holds an input for zero to three turns of the loop and releases only that one, so holds on other
// inputs stay. A tool started meanwhile is waited for first, since releasing the input while it
// runs would make the order depend on a real process.
void Storm::glitch() {
  auto const input = holdAnyInput();
  passTurns(dice_.below(4));
  letToolsEnd();
  card().release(input);
}

void Storm::moveEjector() {
  bool const open = dice_.oneIn(2);
  tell("  ", open ? "open" : "closed");
  // Both positions are holds, so even a closed handle stays fixed until something releases the
  // input.
  card().hold(Signal::ejectorClosed, open ? Gpio::low : Gpio::high);
}

void Storm::reportPowerOffReadiness() {
  using enum Power::PowerOffReady;
  // Deleting the entry is as likely as each of the three answers: one in four, against a third of
  // the remaining three quarters.
  if (dice_.oneIn(4)) return fuse().powerOffReadyDel(target_);
  fuse().powerOffReadyIs(target_, dice_.oneOf({notNeeded, notYet, ready}));
}

void Storm::requestPowerCycleAtAnyTime() {
  // Four requests in seven are for this moment. The others, one in seven each, lie a minute back,
  // a minute ahead or at never.
  auto const offset = dice_.oneOf({0.0, 0.0, 0.0, 0.0, -minute, minute, Vek::never});
  fuse().powerCycleRequestedIs(target_, Vek::now() + offset);
}

// Without a driver nobody reads the pipe, and it cannot be opened.
void Storm::writeToPipe(std::string const& bytes) {
  if (driver(target_)) writePipe(bytes, target_);
}

// Half of it gets past the type byte.
void Storm::writeJunk() {
  // The limit is drawn first and then a length from 1 up to it, so short messages are as common as
  // long ones: a limit of 3 gives 1 to 3 bytes. At least one byte is needed for front() below.
  std::string junk(1 + dice_.below(dice_.oneOf<std::size_t>({3, 130, moreThanOneRead})), '\0');
  for (auto& byte : junk) byte = static_cast<char>(dice_.below(UCHAR_MAX + 1));
  if (dice_.oneIn(2)) junk.front() = powerCycleMessage("").front();
  writeToPipe(junk);
}

void Storm::changeTools() {
  for (auto& fpga : card().fpgas()) {
    for (auto* const step : {&fpga.configureStep, &fpga.programStep}) {
      // A new behaviour also reaches a tool that hangs at this moment and may end it. Its end is
      // waited for before the next step is changed, to keep the order the same in each run of a
      // seed.
      step->behaviourIs(anyToolBehaviour());
      letToolsEnd();
    }
  }
}

void Storm::changeImages() {
  // Revision 3 is newer than any that a card is inserted with. The last choice doesn't fit in 16
  // bits.
  for (auto& fpga : card().fpgas())
    fpga.imageRevisionIs(dice_.oneOf({1u, 2u, 3u, revisionTooLarge}));
}

void Storm::changeReconfigOutcomes() {
  for (auto const& image : card().config()->partialReconfigConfig) {
    image->outcome = anyReconfigOutcome();
  }
}

// In one change of the configuration, or in two.
void Storm::insertAnyCard() {
  if (dice_.oneIn(2)) chassis.remove(target_);
  // The referee observes the pins of one particular card, so it has to be given each new one.
  // Otherwise it would go on following the card that was replaced.
  referee_.watch(insert(anyMakeup(), target_));
}

void Storm::startAgent() {
  tell("  ", "a new agent starts");
  // Comes before the restart because the new agent may switch cards on at once, and these must not
  // be measured against its predecessor's power-ons.
  referee_.handleAgentStart();
  chassis.restartAgent();
}

// These end with notifications still on their way. How many turns a tool takes is not repeatable.
void Storm::passTurns(std::size_t turns) {
  // The count goes down each time the condition is asked, and 0 stops at the first asking. Waiting
  // for a child also ends the pause, and letToolsEnd() then sees the tool through.
  loop.runFor(Sim::hardwareDelay, [&] { return turns-- == 0 || loop.waitsForChild(); });
}

// A step is a change of the target driver's state. Having no driver reads as unknown, so a driver
// that comes or goes counts as a step too.
void Storm::passSteps(std::size_t steps) {
  auto const state = [this] {
    auto const current = driver(target_);
    return current ? current->state() : DriverState::unknown;
  };
  while (steps-- > 0) {
    // The starting state is captured once for each step, when the lambda is made. If three minutes
    // bring no change, the card is at rest and the remaining steps are given up.
    if (!loop.runFor(3 * minute, [&, from = state()] { return state() != from; })) return;
  }
}

void Storm::passUpTo(Vek::Seconds longest) {
  // A whole number of milliseconds, with the longest time itself left out.
  auto const duration = dice_.below(static_cast<std::size_t>(longest / millisecond)) * millisecond;
  // The counter runs through the whole storm and covers all cards, so the limit is set from where
  // it stands: at 120 changes, the pause ends at 170 or when its time is up.
  auto const enough = cardStateChanges_ + mostChangesInAPause;
  loop.runFor(duration, [&] { return cardStateChanges_ >= enough; });
}

}  // namespace Testing
