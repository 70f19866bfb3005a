/*
 * Settles on an absolute directory when the object is made: a given path is created where needed
 * and checked, and without one mkdtemp makes a fresh directory, which the destructor deletes with
 * its contents.
 */
#include "host/RunDirectory.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/vek/Exception.h"

namespace Host {
namespace {

namespace fs = std::filesystem;

[[noreturn]] void refuse(fs::path const& path) {
  Vek::throwSystemError(("cannot use the run directory " + path.string()).c_str());
}

fs::path makeTemporary() {
  char const* const parent = std::getenv("TMPDIR");
  auto const pattern = fs::absolute(parent && *parent ? parent : "/tmp") / "bayward-XXXXXX";
  auto name = pattern.string();
  // mkdtemp writes the chosen name over the X's in this buffer, so name is the real path
  // afterwards.
  if (!mkdtemp(name.data())) refuse(pattern);
  return name;
}

fs::path makeIfMissing(fs::path const& given) {
  auto const path = fs::absolute(given);
  fs::path reached;
  for (auto const& component : path) {
    reached /= component;
    // EEXIST is normal for the root and for parents already there, which keep their permissions.
    if (mkdir(reached.c_str(), S_IRWXU) != 0 && errno != EEXIST) refuse(given);
  }
  // With "." the test also fails for what is not a directory.
  if (access((path / ".").c_str(), W_OK | X_OK) != 0) refuse(given);
  return fs::canonical(path);
}

}  // namespace

RunDirectory::RunDirectory(std::optional<fs::path> const& path)
    : path_(path ? makeIfMissing(*path) : makeTemporary()), temporary_(!path) {}

RunDirectory::~RunDirectory() {
  std::error_code ignored;
  if (temporary_) fs::remove_all(path_, ignored);
}

}  // namespace Host
