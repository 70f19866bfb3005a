// Structured log messages: defined once by a handle, raised with the values for its format.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <sstream>
#include <unordered_map>

#include "platform/vek/String.h"
#include "platform/vek/Time.h"

namespace Vek {

enum class LogSeverity { emergency = 0, error = 3, warning = 4, info = 6 };

inline constexpr char const* NoActionRequired = "No action is required.";
inline constexpr char const* CallSupportIfPersists =
    "If the problem persists, contact your support representative.";
inline constexpr char const* ContactSupport = "Contact your support representative.";

class LogHandle {
 public:
  // Messages whose first `rateLimitArgs` values are equal count as repeats. A repeat is dropped
  // for `minInterval`, which grows by the factor `backoff` with each repeat that gets through.
  LogHandle(String8 id, LogSeverity severity, String8 format, String8 explanation,
            String8 recommendedAction, Seconds minInterval, double backoff,
            std::uint8_t rateLimitArgs);

  String8 const& id() const { return id_; }
  LogSeverity severity() const { return severity_; }
  String8 const& explanation() const { return explanation_; }
  String8 const& recommendedAction() const { return recommendedAction_; }

  std::size_t idHash() const { return id_.hash(); }
  std::size_t rateLimitArgs() const { return rateLimitArgs_; }
  bool okToLog(std::size_t hash) const;
  void log(std::size_t keyHash, std::span<std::string const> values) const;

 private:
  struct Quiet {
    Seconds until;
    Seconds interval;
  };

  String8 id_;
  LogSeverity severity_;
  String8 format_;
  String8 explanation_;
  String8 recommendedAction_;
  Seconds minInterval_;
  double backoff_;
  std::uint8_t rateLimitArgs_;
  mutable std::unordered_map<std::size_t, Quiet> quiet_;
};

struct LogRecord {
  LogHandle const& handle;
  std::size_t keyHash;
  std::string text;
};

// An empty sink stands for standard error.
void logSinkIs(std::function<void(LogRecord const&)> sink);

template <class... Values>
void log(LogHandle const& handle, Values const&... values) {
  std::array<std::string, sizeof...(Values)> texts;
  auto const convert = [&](std::size_t first, std::size_t end) {
    std::size_t index = 0;
    auto const convertOne = [&](auto const& value) {
      if (index >= first && index < end) texts[index] = (std::ostringstream{} << value).str();
      ++index;
    };
    (convertOne(values), ...);
  };

  auto const keyCount = std::min(handle.rateLimitArgs(), texts.size());
  convert(0, keyCount);
  std::string key;
  for (auto const& text : texts) key += text;
  auto const keyHash = std::hash<std::string>{}(key);
  if (!handle.okToLog(keyHash ^ handle.idHash())) return;

  convert(keyCount, texts.size());
  handle.log(keyHash, texts);
}

}  // namespace Vek
