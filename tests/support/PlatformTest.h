// The base of every test: simulated time, a directory of its own, and a record of what was logged
// and traced. An exception that a watcher lets out fails the test.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/vek/EventLoop.h"

namespace Testing {

// Everything that a test changes in the process, put back when it goes.
class Sandbox {
 public:
  struct Log {
    Vek::Seconds time;
    std::string id;
    int severity;
    std::string text;
  };

  Sandbox();
  Sandbox(Sandbox const&) = delete;
  Sandbox& operator=(Sandbox const&) = delete;
  ~Sandbox();

  // Also the run directory, and the root of the supervisor's fixed files.
  std::filesystem::path const& directory() const { return directory_; }
  Vek::Seconds elapsed() const { return Vek::now() - start_; }

  // From now on every level of the facility goes to `traces`, as "<level> <text>".
  void recordTraces(Vek::Name const& facility);
  void setEnvironment(std::string const& variable, std::string const& value = "");

  std::vector<Log> logged(std::string const& id) const;
  std::vector<std::string> loggedTexts(std::string const& id) const;

  Vek::EventLoop& loop = Vek::EventLoop::global();
  std::vector<Log> logs;
  std::vector<std::string> traces;
  // A test that expects a watcher to throw takes the report out of here.
  std::vector<std::string> errors;

 private:
  std::filesystem::path directory_;
  Vek::Seconds start_;
  std::vector<Vek::Name> facilities_;
  std::vector<std::string> variables_;
};

class PlatformTest : public testing::Test, public Sandbox {};

std::size_t openDescriptors();

// The text of the `Error` that `action` raises; a remark in brackets when it raises none.
template <class Error, class Action>
std::string errorOf(Action const& action) {
  try {
    action();
  } catch (Error const& error) {
    return error.what();
  }
  return "[nothing was raised]";
}

}  // namespace Testing
