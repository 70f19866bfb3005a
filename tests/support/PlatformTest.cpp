/*
 * Sets the process up for one test: first the clock, the ids and the directories, then sinks that
 * copy log records, traces and escaped errors into the Sandbox's vectors. The sinks hold `this`,
 * so the destructor detaches them before those vectors go.
 */
#include "support/PlatformTest.h"

#include <algorithm>
#include <cstdlib>

#include "platform/hardware/Supervisor.h"
#include "platform/vek/Log.h"
#include "platform/vek/Trace.h"

namespace Testing {
namespace {

std::filesystem::path makeTemporaryDirectory() {
  // mkdtemp writes the chosen name over the Xs, so the pattern has to be a string of our own that
  // can be changed.
  auto pattern = (std::filesystem::temp_directory_path() / "bayward-test-XXXXXX").string();
  if (!mkdtemp(pattern.data())) Vek::throwSystemError("mkdtemp");
  return pattern;
}

}  // namespace

Sandbox::Sandbox() : directory_(makeTemporaryDirectory()) {
  // This comes before the start is read, so that elapsed() subtracts two readings of the same
  // clock.
  loop.simulatedTimeIs(true);
  start_ = Vek::now();
  Cell::cellIdIs(1);
  Fru::slotIdIs(1);
  Fru::runDirectoryIs(directory_.string());
  Fru::systemRootIs(directory_.string());

  Vek::logSinkIs([this](Vek::LogRecord const& record) {
    logs.push_back({elapsed(), record.handle.id().str(), static_cast<int>(record.handle.severity()),
                    record.text});
  });
  Vek::traceSinkIs([this](Vek::TraceRecord const& record) {
    traces.push_back(std::to_string(record.level) + ' ' + record.text);
  });
  Vek::errorSinkIs([this](std::string const& line) { errors.push_back(line); });
}

Sandbox::~Sandbox() {
  // An error that the test did not take out of `errors` fails it here, even when its body passed.
  EXPECT_THAT(errors, testing::IsEmpty());
  Vek::logSinkIs(nullptr);
  Vek::traceSinkIs(nullptr);
  Vek::errorSinkIs(nullptr);
  for (auto const& facility : facilities_) Vek::TraceFacility::named(facility).allEnabledIs(false);
  for (auto const& variable : variables_) unsetenv(variable.c_str());
  std::filesystem::remove_all(directory_);
}

void Sandbox::recordTraces(Vek::Name const& facility) {
  facilities_.push_back(facility);
  Vek::TraceFacility::named(facility).allEnabledIs(true);
}

void Sandbox::setEnvironment(std::string const& variable, std::string const& value) {
  // Noted for the destructor, which unsets it. Child processes started from now on inherit the
  // variable.
  variables_.push_back(variable);
  setenv(variable.c_str(), value.c_str(), true);
}

std::vector<Sandbox::Log> Sandbox::logged(std::string const& id) const {
  std::vector<Log> matching;
  std::ranges::copy_if(logs, std::back_inserter(matching), [&](auto& log) { return log.id == id; });
  return matching;
}

std::vector<std::string> Sandbox::loggedTexts(std::string const& id) const {
  std::vector<std::string> texts;
  for (auto const& log : logged(id)) texts.push_back(log.text);
  return texts;
}

// The count includes the descriptor that the iterator itself has open on the directory. It is
// there in each count, so comparing two of them still works.
std::size_t openDescriptors() {
  std::filesystem::directory_iterator const descriptors("/proc/self/fd");
  return std::distance(begin(descriptors), end(descriptors));
}

}  // namespace Testing
