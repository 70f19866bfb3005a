// The built host as a child process, with its output in pipes.
#pragma once

#include <string>
#include <vector>

#include "platform/vek/UniqueFd.h"

namespace Testing {

class HostProcess {
 public:
  // The first word is the program.
  explicit HostProcess(std::vector<std::string> const& command);
  HostProcess(HostProcess const&) = delete;
  HostProcess& operator=(HostProcess const&) = delete;
  ~HostProcess();

  // False when the host ends, or stays silent for long, without having printed the text.
  [[nodiscard]] bool awaitOutput(std::string const& text) { return await(output, text); }
  [[nodiscard]] bool awaitErrors(std::string const& text) { return await(errors, text); }
  void signal(int number) const;
  void stopReading() { outputPipe_ = Vek::UniqueFd(); }
  // The exit status, or the negated signal that ended the host.
  int awaitEnd();

  std::string output;
  std::string errors;

 private:
  bool await(std::string const& stream, std::string const& text);
  bool readSome();

  pid_t pid_ = 0;
  Vek::UniqueFd outputPipe_;
  Vek::UniqueFd errorPipe_;
};

}  // namespace Testing
