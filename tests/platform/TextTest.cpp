// Texts on their way in and out: the token reader, log messages and traces.
#include "platform/hardware/CardStatus.h"
#include "platform/vek/Log.h"
#include "platform/vek/Trace.h"
#include "support/PlatformTest.h"

namespace Testing {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::SizeIs;
using testing::StartsWith;
using CardState = Hardware::Card::CardStatus::CardState;

using Text = PlatformTest;

// By default there is no interval and so no limit. The last argument says how many leading values
// form the key that a limit is kept for.
Vek::LogHandle message(char const* format, Vek::Seconds minInterval = 0.0, double backoff = 1.0,
                       std::uint8_t rateLimitArgs = 0) {
  return {"ID", Vek::LogSeverity::error, format, "", "", minInterval, backoff, rateLimitArgs};
}

// Counts how often it is turned into text.
struct Costly {
  // A reference, so that the count reaches the test even if the value is copied on its way, and
  // can go up though the operator takes it as const.
  int& conversions;
  friend std::ostream& operator<<(std::ostream& out, Costly const& value) {
    return out << ++value.conversions;
  }
};

Vek::TraceHandle& _defaultTraceHandle() {
  // Bears the name under which the tests below record their traces.
  static Vek::TraceHandle handle("TextTest", false);
  return handle;
}

// A closing quote ends its token even without a blank after it, so the two quoted texts come
// apart. A pair of quotes is an empty token, and a quote inside a word is an ordinary character.
TEST_F(Text, TheTokenReaderTakesWordsAndQuotedTexts) {
  Vek::String8 const text = " one\t'two \"2\"'\"it's\" '' la'st";
  std::vector<Vek::String8> tokens;
  for (auto position = text.iteratorConst(); position != text.iteratorEnd();) {
    // The reader moves the position forward, which is what ends the loop. The null pointer only
    // tells it the type wanted.
    tokens.push_back(
        Vek::sequenceToValue(position, text.iteratorEnd(), static_cast<Vek::String8*>(nullptr)));
  }
  EXPECT_THAT(tokens, ElementsAre("one", "two \"2\"", "it's", "", "la'st"));
}

TEST_F(Text, AnEnumerationParsesBackFromItsTextFormsAndFromNothingElse) {
  auto const state = CardState::upgradingFpga;
  EXPECT_EQ(Vek::strepToValue<CardState>(Vek::stringValue(state)), state);
  EXPECT_EQ(Vek::strepToValue<CardState>(Vek::valueToStrep(state)), state);
  // A value without a name still has a text, with its number in it, while making an enumeration
  // from that number throws.
  EXPECT_EQ(Vek::stringValue(CardState{6}), "CardStatus::CardState(6)");
  EXPECT_THROW(Vek::enumInstance<CardState>(6u), Vek::RangeException);

  // Columns count from zero: "poweredOn" has nine characters, so the rest starts at 9, and with
  // its two quotes at 11. The "%s" in an input must come back in the message as it was.
  for (auto const& [text, error] : std::vector<std::pair<char const*, char const*>>{
           {"", "CardState"},
           {"  ", "CardState"},
           {"powered", "CardState"},
           {"poweredOn %s", "junk at column 9 deserializing poweredOn %s"},
           {"'poweredOn'x", "junk at column 11 deserializing 'poweredOn'x"},
           {"'poweredOn", "unterminated quote in 'poweredOn"},
           {"'", "unterminated quote in '"},
       }) {
    EXPECT_EQ(errorOf<Vek::RangeException>([&] { Vek::strepToValue<CardState>(text); }), error);
  }
}

TEST_F(Text, FormattingKnowsNoLimitOfLength) {
  Vek::String8 const longText = std::string(10000, 'x');
  EXPECT_EQ(Vek::format("%s%s:%02x", Vek::Name(), longText, 10), longText + ":0a");
}

TEST_F(Text, ALoggedValueIsNeverAFormatAndCannotForgeALine) {
  Vek::log(message("%s, %s in %s after %d "), Vek::Name("%s%n%"),
           Vek::String8(std::string("a\nb\r\x1b\x7f\0 é", 10)), CardState::poweredOn, -2);
  EXPECT_THAT(loggedTexts("ID"),
              ElementsAre("%s%n%, a\\x0ab\\x0d\\x1b\\x7f\\x00 é in poweredOn after -2 "));
}

TEST_F(Text, WithoutAnIntervalNoMessageIsDropped) {
  auto const handle = message("%s");
  // Even the same text a hundred times over is logged each time when the interval is zero.
  for (int i = 0; i < 100; ++i) Vek::log(handle, "same");
  EXPECT_THAT(logs, SizeIs(100));
}

// The message with "a" is due at second 0, then after 10 seconds, then after twice that, so at 0,
// 10 and 30. Of its 31 calls 28 are dropped, and the count of 3 shows that those were never turned
// into text.
TEST_F(Text, ARateLimitBacksOffPerKeyAndConvertsNothingThatItDrops) {
  auto const handle = message("%s %d", 10.0, 2.0, 1);
  int conversions = 0;
  for (int second = 0; second <= 30; ++second) {
    Vek::log(handle, "a", Costly{conversions});
    // Falls inside the pause of "a" but has a key of its own, so it is logged.
    if (second == 5) Vek::log(handle, "b", 0);
    loop.step(1);
  }
  EXPECT_THAT(loggedTexts("ID"), ElementsAre("a 1", "b 0", "a 2", "a 3"));
  EXPECT_EQ(logs.back().time, 30);
}

TEST_F(Text, ATraceIsEscapedAndKeepsTwelveDigits) {
  recordTraces("TextTest");
  // Ten digits before the point leave two after it, so .125678 becomes .13. A stream's default of
  // six digits would turn to an exponent here.
  VEK_TRACE(5, "at " << 1234567890.125678 << " %n\nforged");
  EXPECT_THAT(traces, ElementsAre("5 at 1234567890.13 %n\\x0aforged"));
}

TEST_F(Text, ADisabledLevelFormatsNothingUnlessCoverageIsRecorded) {
  recordTraces("TextTest");
  Vek::TraceFacility::named("TextTest").enabledIs(4, false);
  int conversions = 0;
  // The value is not even converted while the level is off.
  VEK_TRACE(4, Costly{conversions});
  EXPECT_EQ(conversions, 0);

  std::ostringstream coverage;
  // With a stream set, the place of the trace is written there although the level is still off,
  // and no trace is recorded.
  Vek::coverageStream_ = &coverage;
  VEK_TRACE(4, Costly{conversions});
  // The pointer is shared by the whole program and the stream is local, so it must be reset before
  // the test ends.
  Vek::coverageStream_ = nullptr;
  EXPECT_THAT(coverage.str(), StartsWith("TextTest.cpp:"));
  EXPECT_THAT(traces, IsEmpty());
}

TEST_F(Text, OnlyAnExceptionThatNobodyExpectsIsTraced) {
  recordTraces("Vek");
  {
    // The outer expectation holds inside the inner one, so the range exception goes untraced. The
    // internal one matches neither.
    Vek::Expect const outer(Vek::ExceptionId::range);
    Vek::Expect const inner(Vek::ExceptionId::nameInUse);
    EXPECT_THROW(Vek::throwRangeException("expected"), Vek::RangeException);
    EXPECT_THROW(Vek::throwInternalException("another kind"), Vek::InternalException);
  }
  // Both expectations ended with their block, so a range exception is traced again.
  EXPECT_THROW(Vek::validPtr(Vek::Ptr<Vek::Entity>()), Vek::RangeException);
  EXPECT_THAT(traces, ElementsAre("0 unexpected exception: another kind",
                                  "0 unexpected exception: null ValidPtr"));
}

}  // namespace
}  // namespace Testing
