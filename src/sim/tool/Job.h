// What a command line asks of the programming tool. The tool reads its own by it, and the chassis
// tells by it what a tool that is still running works on.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace Sim::Protocol {

struct Job {
  // `configure` or `program`.
  std::string step;
  std::filesystem::path image;
};

// Empty for a command line that the tool would refuse. The first word is the tool's name.
std::optional<Job> jobOf(std::vector<std::string> const& words);

}  // namespace Sim::Protocol
