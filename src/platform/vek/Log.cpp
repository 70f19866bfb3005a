/*
 * Fills in a message's format and hands the record to the one process-wide sink, or to standard
 * error if none is set. The log() template calls okToLog() once the key values are texts; only a
 * message that passes has its other values converted and reaches LogHandle::log().
 */
#include "platform/vek/Log.h"

#include <iostream>

namespace Vek {
namespace {

std::function<void(LogRecord const&)> logSink;

// Every conversion is a percent sign and one letter, and the values are texts already.
std::string substitute(std::string const& format, std::span<std::string const> values) {
  std::string text;
  auto value = values.begin();
  for (std::size_t i = 0; i < format.size(); ++i) {
    // Once the values run out, later percent signs are copied as they stand.
    if (format[i] == '%' && value != values.end()) {
      text += escapeControlCharacters(*value++);
      ++i;
    } else {
      text += format[i];
    }
  }
  return text;
}

}  // namespace

LogHandle::LogHandle(String8 id, LogSeverity severity, String8 format, String8 explanation,
                     String8 recommendedAction, Seconds minInterval, double backoff,
                     std::uint8_t rateLimitArgs)
    : id_(std::move(id)),
      severity_(severity),
      format_(std::move(format)),
      explanation_(std::move(explanation)),
      recommendedAction_(std::move(recommendedAction)),
      minInterval_(minInterval),
      backoff_(backoff),
      rateLimitArgs_(rateLimitArgs) {}

bool LogHandle::okToLog(std::size_t hash) const {
  if (minInterval_ <= 0) return true;
  auto const time = now();
  auto& quiet = quiet_.try_emplace(hash, Quiet{time, minInterval_}).first->second;
  if (time < quiet.until) return false;
  // With a minimum interval of 10 and a backoff of 2, a message at 0 passes and sets `until` to
  // 10; the next, at 12, passes and sets it to 32. Dropped repeats do not extend the wait.
  quiet = {time + quiet.interval, quiet.interval * backoff_};
  return true;
}

void LogHandle::log(std::size_t keyHash, std::span<std::string const> values) const {
  LogRecord const record{*this, keyHash, substitute(format_.str(), values)};
  if (logSink) return logSink(record);
  std::cerr << id_ << ' ' << static_cast<int>(severity_) << ' ' << record.text << '\n';
}

void logSinkIs(std::function<void(LogRecord const&)> sink) { logSink = std::move(sink); }

}  // namespace Vek
