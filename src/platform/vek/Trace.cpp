#include "platform/vek/Trace.h"

#include <iostream>
#include <map>

namespace Vek {
namespace {

std::function<void(TraceRecord const&)> traceSink;

}  // namespace

std::ostream* coverageStream_ = nullptr;

TraceFacility& TraceFacility::named(Name const& name) {
  static auto& facilities = *new std::map<Name, TraceFacility>;  // Outlives every handle.
  return facilities.try_emplace(name, name).first->second;
}

TraceHandle::TraceHandle(Name const& facility, bool enableAllLevels)
    : facility_(TraceFacility::named(facility)) {
  if (enableAllLevels) facility_.allEnabledIs(true);
}

void traceSinkIs(std::function<void(TraceRecord const&)> sink) { traceSink = std::move(sink); }

void traceHelper(TraceFacility const& facility, char const* object, std::ostringstream const& text,
                 int level, bool enabled, char const* file, int line, char const* function) {
  if (coverageStream_) *coverageStream_ << file << ':' << line << '\n';
  if (!enabled) return;

  TraceRecord const record{
      facility, level, object, file, line, function, escapeControlCharacters(text.str())};
  if (traceSink) return traceSink(record);
  std::cerr << facility.name() << '/' << level << ' ' << record.text << '\n';
}

TraceHandle& _defaultTraceHandle() {
  static TraceHandle handle("Vek", false);
  return handle;
}

}  // namespace Vek
