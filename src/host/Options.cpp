/*
 * Turns the command line into an Options value in one pass from left to right. An option that
 * needs a value takes the next argument through a lambda, and a helper turns that text into a
 * checked number or trace range. Whatever does not fit raises an exception, so the caller gets
 * complete options or none. A repeated option replaces the earlier one, except --trace, which adds
 * to a list.
 */
#include "host/Options.h"

#include <charconv>
#include <string_view>

#include "platform/vek/Trace.h"

namespace Host {
namespace {

[[noreturn]] void refuse(char const* expectation, std::string_view value) {
  throw Vek::Exception(Vek::format("%s, not '%s'", expectation, std::string(value).c_str()));
}

template <class Number>
std::optional<Number> numberIn(std::string_view text) {
  Number number{};
  auto const [end, error] = std::from_chars(text.begin(), text.end(), number);
  // from_chars stops at the first character that does not fit, so without the test of end "4x"
  // would pass as 4.
  return error == std::errc() && end == text.end() ? std::optional(number) : std::nullopt;
}

std::uint16_t parseCards(std::string_view text) {
  // Text that is no number, or too large for 16 bits such as 70000, becomes 0 and shares its
  // refusal.
  auto const cards = numberIn<std::uint16_t>(text).value_or(0);
  if (cards == 0) refuse("--cards takes a number from 1 to 65535", text);
  return cards;
}

Vek::Seconds parseDuration(std::string_view text) {
  auto const seconds = numberIn<Vek::Seconds>(text);
  // The comparison is false for nan, which from_chars accepts, while inf passes.
  if (seconds && *seconds >= 0) return *seconds;
  refuse("--for takes a number of seconds or inf", text);
}

TraceLevels parseTrace(std::string_view text) {
  auto const facility = text.substr(0, text.find('/'));
  // Without a slash the facility is the whole text; min then keeps substr from throwing, and the
  // empty levels are refused below.
  auto const levels = text.substr(std::min(facility.size() + 1, text.size()));
  auto const dash = levels.find('-');
  // Card/0-5 gives 0 and 5, Card/3 gives 3 twice. In Card/-1 the sign counts as the dash, so the
  // first level is empty and refused.
  auto const first = numberIn<int>(levels.substr(0, dash));
  auto const last = dash == levels.npos ? first : numberIn<int>(levels.substr(dash + 1));
  if (facility.empty() || !first || !last || *first > *last ||
      *last >= Vek::TraceFacility::levelCount) {
    refuse("--trace takes a facility and levels from 0 to 9, as in Card/3 or Card/0-5", text);
  }
  return {std::string(facility), *first, *last};
}

}  // namespace

char const* const usage = R"(usage: bayward-host [OPTION]...
Runs the card agent on a simulated chassis until every card is powered on.

  --cards N                the cards Fabric1 to FabricN (default: 4)
  --for SECONDS            run that long instead; inf runs until SIGINT or SIGTERM
  --simulated-time         skip the waiting: time jumps to the next deadline
  --run-dir DIR            where the cards' pipes and the chassis's files live
                           (default: a temporary directory, removed at the end)
  --trace FACILITY/LEVELS  trace to standard error, as in Card/3 or UpgradableFpga/0-5;
                           may be repeated
  --help                   show this text

At the end, FPGA tools that still run get a few seconds, then are ended; each further SIGINT or
SIGTERM cuts that wait short.

Exit status: 0 with every card powered on, 1 with a card that is not, 2 when it cannot start.
)";

Options parseOptions(std::span<char const* const> arguments) {
  Options options;
  for (auto next = arguments.begin(); next != arguments.end();) {
    std::string const option = *next++;
    auto const value = [&]() -> std::string_view {
      if (next == arguments.end() || **next == '\0')
        throw Vek::Exception(option + " needs a value");
      return *next++;
    };

    if (option == "--cards") {
      options.cards = parseCards(value());
    } else if (option == "--for") {
      options.duration = parseDuration(value());
    } else if (option == "--simulated-time") {
      options.simulatedTime = true;
    } else if (option == "--run-dir") {
      options.runDirectory = value();
    } else if (option == "--trace") {
      options.traces.push_back(parseTrace(value()));
    } else if (option == "--help") {
      // Parsing goes on, so a bad argument after --help still raises.
      options.help = true;
    } else {
      throw Vek::Exception("unknown option '" + option + "'; try --help");
    }
  }
  return options;
}

}  // namespace Host
