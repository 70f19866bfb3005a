// Whether an FPGA needs an upgrade: whenever it runs another revision than the image file holds,
// even a later one. Without a usable image file the card powers up with what it has.
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

#include "agent/LogCatalogue.h"
#include "fpga/Trace.h"
#include "fpga/UpgradableFpgaSm.h"
#include "platform/hardware/Supervisor.h"

namespace Bayward {
namespace {

constexpr char const* markerFile = "/mnt/flash/ZorlanCard-DontUpgrade";
constexpr std::string_view revisionKey = "VORNIX_REVISION";
constexpr char commentMark = '\'';
constexpr std::uint32_t hexadecimal = 16;
// As the C locale knows them, which is the one that the agent runs in.
constexpr std::string_view whiteSpace = " \t\n\v\f\r";
constexpr std::string_view hexDigits = "0123456789abcdef";
constexpr std::string_view hexDigitsOfEitherCase = "0123456789abcdefABCDEF";

// The revision is the upper half of its register.
constexpr int revisionShift = 16;
constexpr std::uint32_t highestRevision = 0xFFFF;
constexpr std::uint32_t noRevision = 0;
constexpr std::uint32_t beyondRevisions = highestRevision + 1;

// An erased or corrupt image may hold no newline at all, so it is read in chunks of this size and
// no line is ever held whole.
constexpr std::size_t chunkSize = 4096;

bool isSpace(char c) { return whiteSpace.find(c) != std::string_view::npos; }

std::optional<std::uint32_t> hexDigitOf(char c) {
  auto const digit = hexDigits.find(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  if (digit == std::string_view::npos) return std::nullopt;
  return static_cast<std::uint32_t>(digit);
}

// What precedes the number, as a scan format: a blank stands for any run of white space, also none.
std::string_view revisionLead() {
  static std::string const lead = std::string("NOTE \"").append(revisionKey).append("\" \"");
  return lead;
}

// The line reads: NOTE "VORNIX_REVISION" "2C";
// Its start is matched as sscanf matches a format, and its number read as strtoll reads one. That
// goes a character at a time, since white space and leading zeros may run on as long as the line.
// A number that the register cannot hold would never compare equal, and the card would be flashed
// and cycled for ever. It counts as none.
class RevisionMatch {
 public:
  // Takes the line's next characters, as far as the revision depends on them.
  void take(std::string_view characters) {
    while (!characters.empty() && !settled()) {
      characters.remove_prefix(
          std::min(characters.find_first_not_of(unchangingRun()), characters.size()));
      if (characters.empty()) return;
      take(characters.front());
      characters.remove_prefix(1);
    }
  }
  // The line ends here, as a C string ends at a null character.
  void end() { take('\0'); }

  bool settled() const { return stage_ == Stage::settled; }
  std::uint32_t revision() const { return revision_; }

 private:
  // A number may carry a sign, and then 0x before its digits.
  enum class Stage : std::uint8_t { lead, space, number, zero, digits, settled };

  void take(char c);
  // The characters that leave the match as it is, so that a run of them is passed over whole.
  std::string_view unchangingRun() const {
    if ((stage_ == Stage::lead && revisionLead()[leadMatched_] == ' ') || stage_ == Stage::space) {
      return whiteSpace;
    }
    if (stage_ != Stage::digits) return {};
    if (value_ == 0) return "0";
    return value_ == beyondRevisions ? hexDigitsOfEitherCase : std::string_view{};
  }
  void settle(std::uint32_t value) {
    revision_ = 0 < value && value <= highestRevision ? value : noRevision;
    stage_ = Stage::settled;
  }

  Stage stage_ = Stage::lead;
  std::size_t leadMatched_ = 0;
  std::uint32_t value_ = 0;
  std::uint32_t revision_ = noRevision;
};

void RevisionMatch::take(char const c) {
  auto const lead = revisionLead();
  switch (stage_) {
    case Stage::lead:
      if (lead[leadMatched_] == ' ') {
        if (isSpace(c)) return;
        ++leadMatched_;
      }
      if (c != lead[leadMatched_]) return settle(noRevision);
      if (++leadMatched_ == lead.size()) stage_ = Stage::space;
      return;
    case Stage::space:
      if (isSpace(c)) return;
      // Whatever its digits, the number is not above 0.
      if (c == '-') return settle(noRevision);
      stage_ = Stage::number;
      if (c == '+') return;
      [[fallthrough]];
    case Stage::number: stage_ = c == '0' ? Stage::zero : Stage::digits; break;
    case Stage::zero:
      stage_ = Stage::digits;
      if (c == 'x' || c == 'X') return;
      break;
    case Stage::digits: break;
    case Stage::settled: return;
  }
  auto const digit = hexDigitOf(c);
  if (!digit) return settle(value_);
  // Held at the first number beyond them, so that no run of digits overflows it.
  value_ = std::min(value_ * hexadecimal + *digit, beyondRevisions);
}

// Finds the key in a line that arrives in stretches. The key may straddle two, so the last
// characters short of a whole key are kept.
class KeySearch {
 public:
  bool foundIn(std::string_view stretch) {
    // A key that begins among the characters held ends among the stretch's first ones.
    std::array<char, 2 * kept> joint{};
    auto const head = stretch.substr(0, kept);
    auto const jointEnd = std::ranges::copy(head, std::ranges::copy(held(), joint.begin()).out).out;
    std::string_view const joined(joint.begin(), jointEnd);
    if (joined.find(revisionKey) != std::string_view::npos ||
        stretch.find(revisionKey) != std::string_view::npos) {
      return true;
    }
    auto const seen = stretch.size() < kept ? joined : stretch;
    auto const tail = seen.substr(seen.size() - std::min(seen.size(), kept));
    std::ranges::copy(tail, held_.begin());
    heldSize_ = tail.size();
    return false;
  }

 private:
  static constexpr std::size_t kept = revisionKey.size() - 1;

  std::string_view held() const { return {held_.data(), heldSize_}; }

  std::array<char, kept> held_{};
  std::size_t heldSize_ = 0;
};

// Follows the image's lines through the chunks in which they arrive. The first line that holds the
// key decides, whether or not it can be parsed; comment lines are passed over.
class RevisionLineSearch {
 public:
  // True once the line that decides has been read.
  bool decidedBy(std::string_view chunk) {
    for (;;) {
      auto const end = chunk.find('\n');
      if (takeLineStretch(chunk.substr(0, end))) return true;
      if (end == std::string_view::npos) return false;
      if (endLine()) return true;
      chunk.remove_prefix(end + 1);
    }
  }
  // The last line need not end with a newline.
  void endImage() { endLine(); }

  // None until the line that decides has been read.
  std::uint32_t revision() const { return line_.holdsKey ? line_.match.revision() : noRevision; }

 private:
  struct Line {
    bool started = false;
    bool comment = false;
    bool holdsKey = false;
    KeySearch key;
    RevisionMatch match;
  };

  bool takeLineStretch(std::string_view stretch) {
    if (stretch.empty()) return false;
    if (!line_.started) {
      line_.started = true;
      line_.comment = stretch.front() == commentMark;
    }
    if (line_.comment) return false;
    line_.holdsKey = line_.holdsKey || line_.key.foundIn(stretch);
    line_.match.take(stretch);
    return line_.holdsKey && line_.match.settled();
  }
  bool endLine() {
    line_.match.end();
    if (line_.holdsKey) return true;
    line_ = {};
    return false;
  }

  Line line_;
};

std::uint32_t readRevision(std::istream& image) {
  RevisionLineSearch search;
  std::array<char, chunkSize> chunk{};
  while (image.read(chunk.data(), chunk.size()) || image.gcount() > 0) {
    if (search.decidedBy({chunk.data(), static_cast<std::size_t>(image.gcount())})) {
      return search.revision();
    }
  }
  search.endImage();
  return search.revision();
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
