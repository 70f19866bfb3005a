// Debug traces: named facilities whose numbered levels are switched on one by one.
#pragma once

#include <bitset>
#include <functional>
#include <sstream>

#include "platform/vek/String.h"

namespace Vek {

class TraceFacility {
 public:
  static constexpr int levelCount = 10;

  // A facility exists from its first mention, so levels can be set before its library is loaded.
  static TraceFacility& named(Name const& name);

  explicit TraceFacility(Name name) : name_(std::move(name)) {}

  Name const& name() const { return name_; }
  bool enabled(int level) const { return levels_[level]; }
  void enabledIs(int level, bool on) { levels_.set(level, on); }
  void allEnabledIs(bool on) { on ? levels_.set() : levels_.reset(); }

 private:
  Name name_;
  std::bitset<levelCount> levels_;
};

class TraceHandle {
 public:
  TraceHandle(Name const& facility, bool enableAllLevels);
  TraceFacility& facility() const { return facility_; }

 private:
  TraceFacility& facility_;
};

struct TraceRecord {
  TraceFacility const& facility;
  int level;
  char const* object;
  char const* file;
  int line;
  char const* function;
  std::string text;
};

// An empty sink stands for standard error.
void traceSinkIs(std::function<void(TraceRecord const&)> sink);

// While set, receives the place of every trace point that is passed, enabled or not.
extern std::ostream* coverageStream_;

void traceHelper(TraceFacility const& facility, char const* object, std::ostringstream const& text,
                 int level, bool enabled, char const* file, int line, char const* function);

// The framework's own facility, "Vek". Other code hides this function with one of its own.
TraceHandle& _defaultTraceHandle();

// Enough digits for a time of day with hundredths of a second.
inline constexpr int tracePrecision = 12;

}  // namespace Vek

// `text` is a chain of stream insertions. It is not evaluated unless somebody listens.
#define VEK_TRACE(level, text) VEK_TRACE_IN(__func__, level, text)

#define VEK_TRACE_IN(function, level, text)                                                   \
  do {                                                                                        \
    auto const& vekFacility = _defaultTraceHandle().facility();                               \
    bool const vekEnabled = vekFacility.enabled(level);                                       \
    if (vekEnabled || ::Vek::coverageStream_) [[unlikely]] {                                  \
      std::ostringstream vekText;                                                             \
      vekText.precision(::Vek::tracePrecision);                                               \
      vekText << text;                                                                        \
      ::Vek::traceHelper(vekFacility, "<unknown>", vekText, level, vekEnabled, __FILE_NAME__, \
                         __LINE__, function);                                                 \
    }                                                                                         \
  } while (false)
