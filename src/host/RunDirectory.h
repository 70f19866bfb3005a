// Where the cards' pipes and the chassis's files live. Whoever can reach a pipe can cycle a card,
// so a directory that the host makes is private.
#pragma once

#include <filesystem>
#include <optional>

namespace Host {

class RunDirectory {
 public:
  // Without a path, a fresh temporary directory, which goes with this object.
  explicit RunDirectory(std::optional<std::filesystem::path> const& path);
  RunDirectory(RunDirectory const&) = delete;
  RunDirectory& operator=(RunDirectory const&) = delete;
  ~RunDirectory();

  std::filesystem::path const& path() const { return path_; }
  bool temporary() const { return temporary_; }

 private:
  std::filesystem::path path_;
  bool temporary_;
};

}  // namespace Host
