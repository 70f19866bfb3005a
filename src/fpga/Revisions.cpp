// Whether an FPGA needs an upgrade: whenever it runs another revision than the image file holds,
// even a later one. Without a usable image file the card powers up with what it has.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "agent/LogCatalogue.h"
#include "fpga/Trace.h"
#include "fpga/UpgradableFpgaSm.h"
#include "platform/hardware/Supervisor.h"

namespace Bayward {
namespace {

constexpr char const* markerFile = "/mnt/flash/ZorlanCard-DontUpgrade";
constexpr char const* revisionKey = "VORNIX_REVISION";
constexpr char commentMark = '\'';
constexpr int hexadecimal = 16;

// The revision is the upper half of its register.
constexpr int revisionShift = 16;
constexpr std::uint32_t highestRevision = 0xFFFF;
constexpr std::uint32_t noRevision = 0;

// The line reads: NOTE "VORNIX_REVISION" "2C";
// A number that the register cannot hold would never compare equal, and the card would be flashed
// and cycled for ever. It counts as none.
std::uint32_t parseRevisionLine(std::string const& line) {
  auto const prefix = std::string("NOTE \"") + revisionKey + "\" \"%n";
  int digits = 0;
  std::sscanf(line.c_str(), prefix.c_str(), &digits);
  if (digits == 0) return noRevision;

  auto const number = std::strtoll(line.c_str() + digits, nullptr, hexadecimal);
  return 0 < number && number <= highestRevision ? static_cast<std::uint32_t>(number) : noRevision;
}

// The first line that mentions the key decides, whether or not it can be parsed.
std::uint32_t readRevision(std::istream& image) {
  for (std::string line; std::getline(image, line);) {
    if (!line.starts_with(commentMark) && line.find(revisionKey) != std::string::npos) {
      return parseRevisionLine(line);
    }
  }
  return noRevision;
}

}  // namespace

void UpgradableFpgaSm::doCheckForUpgrade() {
  if (!checkInitialized(__func__)) return;

  if (access(Fru::systemPath(markerFile).c_str(), F_OK) == 0) {
    FPGA_TRACE(0, "Not verifying fpga version because ZorlanCard-DontUpgrade is present");
    return setSmState(upToDate, atOnce);
  }
  if (!readFpgaImageAvailableRevision()) {
    Vek::log(fpgaLogMessages.HARDWARE_FPGA_UPGRADEMISSINGREVISION, name(),
             config_->upgrade.configureImage);
    return setSmState(upToDate, atOnce);
  }
  // An FPGA that never came up on the bus cannot be asked, and its revision stays none.
  if (!forceUpgradeOnCorruptImage_ && !readFpgaImageInstalledRevision()) {
    FPGA_TRACE(
        0, "Could not read the existing revision from fpga image. Proceeding to upgrade anyway...");
    return setSmState(prepareForUpgrade, atOnce);
  }
  FPGA_TRACE(2, "fpga image revisions: installed=" << installedRevision_
                                                   << "; available=" << availableRevision_);
  setSmState(installedRevision_ == availableRevision_ ? upToDate : prepareForUpgrade, atOnce);
}

bool UpgradableFpgaSm::readFpgaImageInstalledRevision() {
  auto const fpga = fpgaHamImpl();
  if (!fpga) {
    FPGA_TRACE(1, "no fpga hamImpl to read");
    return false;
  }

  auto const offset = config_->upgrade.revisionRegisterOffset;
  Vek::Expect const expect(Vek::RangeException::id);
  try {
    installedRevisionIs(fpga->read32(offset) >> revisionShift);
    return true;
  } catch (Vek::RangeException const& error) {
    FPGA_TRACE(0, "Out-of-bounds error in reading fpga hamImpl at fpga revision offset="
                      << offset << ", hamImpl size=" << fpga->size() << ": " << error.what());
    return false;
  }
}

bool UpgradableFpgaSm::readFpgaImageAvailableRevision() {
  auto const& file = config_->upgrade.configureImage;
  std::ifstream image(file.str());
  if (!image) {
    FPGA_TRACE(0, "Error in reading file: " << file);
    return false;
  }

  auto const revision = readRevision(image);
  if (revision == noRevision) {
    FPGA_TRACE(0, "Wrong format? Could not parse out image revision from: " << file);
    return false;
  }
  availableRevisionIs(revision);
  return true;
}

}  // namespace Bayward
