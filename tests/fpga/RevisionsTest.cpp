// The decision whether to upgrade: the image file, the revision register and the marker file.
#include <fstream>

#include "FpgaTest.h"

extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*onMalloc)(void const*, std::size_t),
                                                         void (*onFree)(void const*))
    __attribute__((weak));
extern "C" std::size_t __sanitizer_get_current_allocated_bytes() __attribute__((weak));

namespace Testing {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;

using FpgaRevision = FpgaTest;

constexpr char const* unparsable = "Wrong format? Could not parse out image revision from: ";

std::string note(std::string const& value) {
  return R"(NOTE "VORNIX_REVISION" ")" + value + "\";\n";
}

constexpr std::size_t hugeSize = 8 << 20;

std::string hugeLine(char filler = 'F') { return std::string(hugeSize, filler); }

void writeImage(Sim::Fpga& fpga, std::string const& content) {
  std::ofstream(fpga.config->upgrade.configureImage.str()) << content;
}

void expectToComeUpUntouched(FpgaSandbox& box, std::string const& complaint) {
  auto& fpga = box.card().fpga();
  auto const image = fpga.config->upgrade.configureImage.str();
  ASSERT_EQ(box.runThrough(DriverState::runFpgaUpgrade), DriverState::runFpgaReconfig);
  EXPECT_THAT(box.machineTraces(0),
              ElementsAre("0 readFpgaImageAvailableRevision(): " + complaint + image));
  EXPECT_THAT(box.loggedTexts(missingRevisionLog),
              ElementsAre("A previous attempt to upgrade the FPGA Fpga0 could not proceed because "
                          "the system was given a missing or corrupt FPGA image file: " +
                          image));
  EXPECT_THAT(fpga.invocations(), IsEmpty());
}

TEST(FpgaImage, GivesTheRevisionOfItsFirstRevisionLine) {
  std::pair<std::string, std::uint16_t> const rows[] = {
      {note("2C"), 44},
      {note("0x1a"), 26},
      {note(" +0000001A"), 26},
      {note("FFFF"), 0xFFFF},
      {R"(NOTE"VORNIX_REVISION""1A";)", 26},
      {"NOTE\t \"VORNIX_REVISION\"\t\"1a", 26},
      {"\n'" + note("10") + "NOTE \"OTHER\" \"11\";\r\n" + note("12") + note("13"), 0x12},
      {hugeLine() + '\n' + note("2C"), 44},
  };
  for (auto const& [content, revision] : rows) {
    SCOPED_TRACE(content.substr(0, 80));
    FpgaSandbox box;
    writeImage(box.insertFpga({.installedRevision = revision}), content);
    ASSERT_TRUE(box.runUntilMachine(Machine::upToDate));
    EXPECT_EQ(box.machine()->availableRevision(), revision);
    EXPECT_THAT(box.logs, IsEmpty());
  }
}

TEST(FpgaImage, WithoutAUsableRevisionIsLoggedAndLeftAlone) {
  std::string const contents[] = {
      "",
      "'" + note("2C"),
      " " + note("2C") + note("2C"),
      R"(note "VORNIX_REVISION" "2C";)",
      R"(NOTE VORNIX_REVISION "2C";)",
      R"(NOTE "VORNIX_REVISION" 2C;)",
      "NOTE \"HINT\" \"see VORNIX_REVISION\";\n" + note("2C"),
      note(""),
      note("xyz"),
      note("0"),
      "\177ELF\0\xff\xfe\n\0VORNIX_REVISION\0\x80"s,
      hugeLine(),
      // No register holds these, though the lower bits of most would pass for a revision.
      note("10000"),
      note("1002C"),
      note("-1"),
      note("-FFFFFFD4"),
      note("10000002C"),
      note("1000000000000002C"),
      note(hugeLine()),
  };
  for (auto const& content : contents) {
    SCOPED_TRACE(content.substr(0, 80));
    FpgaSandbox box;
    writeImage(box.insertFpga(outdated), content);
    expectToComeUpUntouched(box, unparsable);
  }
}

// An erased or corrupt image may be one endless line, and a revision line may run on too.
TEST(FpgaImage, IsReadInMemoryThatDoesNotGrowWithItsLines) {
  if (!__sanitizer_install_malloc_and_free_hooks) GTEST_SKIP() << "needs the sanitizer's allocator";
  static std::size_t peak = 0;
  __sanitizer_install_malloc_and_free_hooks(
      [](void const*, std::size_t) {
        peak = std::max(peak, __sanitizer_get_current_allocated_bytes());
      },
      [](void const*) {});
  // The file stream's buffer and the sandbox's own needs, far below the length of any one line.
  constexpr std::size_t allowance = hugeSize / 64;
  auto const longRevisionLine =
      "NOTE" + hugeLine(' ') + R"("VORNIX_REVISION")" + hugeLine('\t') + '"' + hugeLine('0') + "2C";
  // With its comment line before it, the key lies across the 8 MiB mark, where chunks of any
  // size that is a power of two end.
  auto const keyAcrossTheMark = "'" + hugeLine().substr(16) + '\n' + note("2C");
  std::pair<std::string, std::uint16_t> const rows[] = {
      {hugeLine('\xff'), 0},
      {keyAcrossTheMark, 44},
      {longRevisionLine, 44},
  };
  for (auto const& [content, revision] : rows) {
    SCOPED_TRACE(content.substr(0, 80));
    FpgaSandbox box;
    writeImage(box.insertFpga({.installedRevision = revision}), content);
    auto const before = peak = __sanitizer_get_current_allocated_bytes();
    ASSERT_TRUE(box.runUntilMachine(Machine::upToDate));
    EXPECT_EQ(box.machine()->availableRevision(), revision);
    EXPECT_LT(peak - before, allowance);
  }
}

// The image is read in chunks, and what the reader has learnt of a line must carry across their
// boundaries. The mark is a multiple of every power of two up to it, so a chunk of any such size
// ends there, whatever size the reader uses.
TEST(FpgaImage, IsFollowedAcrossTheChunksItIsReadIn) {
  constexpr std::size_t mark = 64 << 10;
  std::string const key = "VORNIX_REVISION";
  auto const padded = [](std::string start, std::size_t length) {
    start.resize(length, 'F');
    return start;
  };
  struct Row {
    std::string what;
    std::string content;
    std::uint16_t revision;
  };
  std::vector<Row> rows;
  // From the key wholly after the mark to the key wholly before it.
  auto const keyStart = note("").find(key);
  for (std::size_t before = 0; before <= key.size(); ++before) {
    rows.push_back({"key split after " + std::to_string(before),
                    padded("'", mark - keyStart - before - 1) + '\n' + note("2C"), 44});
  }
  rows.push_back(
      {"comment naming the key past the mark", padded("'", mark) + note("11") + note("2C"), 44});
  rows.push_back({"comment line right after a newline at the mark",
                  padded("", mark - 1) + "\n'" + note("11") + note("2C"), 44});
  // A line is a comment by its first character only, so this one decides.
  rows.push_back({"comment mark within a line, at the mark",
                  padded("", mark) + "'" + key + '\n' + note("2C"), 0});

  for (auto const& [what, content, revision] : rows) {
    SCOPED_TRACE(what);
    FpgaSandbox box;
    writeImage(box.insertFpga(current), content);
    // Stops as soon as the image has been judged, whatever revision it was found to hold.
    ASSERT_TRUE(box.loop.runFor(box.patience, [&] {
      auto const machine = box.machine();
      return machine && (machine->smState() == Machine::upToDate ||
                         machine->smState() == Machine::prepareForUpgrade);
    }));
    EXPECT_EQ(box.machine()->availableRevision(), revision);
  }
}

TEST(FpgaImage, ThatIsMissingIsLoggedEvenWhenTheUpgradeIsForced) {
  for (auto const& makeup : {outdated, corrupt}) {
    FpgaSandbox box;
    fs::remove(box.insertFpga(makeup).config->upgrade.configureImage.str());
    ASSERT_TRUE(box.runUntilMachine(Machine::checkForUpgrade));
    std::erase_if(box.traces, [](auto const& line) { return line.starts_with("0 "); });
    expectToComeUpUntouched(box, "Error in reading file: ");
  }
}

TEST(FpgaImage, ThatIsADirectoryHasNoRevision) {
  FpgaSandbox box;
  auto& fpga = box.insertFpga(outdated);
  fpga.config->upgrade.configureImage = fpga.directory().string();
  expectToComeUpUntouched(box, unparsable);
}

TEST_F(FpgaRevision, IsTheUpperHalfOfItsRegister) {
  auto& fpga = insertFpga(outdated);
  ASSERT_TRUE(runUntilMachine(Machine::checkForUpgrade));
  fpga.device->registerIs(fpga.config->upgrade.revisionRegisterOffset, 44 << 16 | 7);
  EXPECT_EQ(runThrough(DriverState::runFpgaUpgrade), DriverState::runFpgaReconfig);
}

TEST_F(FpgaRevision, ThatIsLaterThanTheImageIsReplacedToo) {
  auto& card = powerOn({.fpgas = {{.installedRevision = 45, .imageRevision = 44}}});
  EXPECT_EQ(card.fpga().revision(), 44);
}

TEST_F(FpgaRevision, ThatCannotBeReadIsUpgradedAnyway) {
  insertFpga(current).config->upgrade.revisionRegisterOffset = 5000;
  EXPECT_EQ(runThrough(DriverState::runFpgaUpgrade), DriverState::bringUp);
  EXPECT_THAT(machineTraces(0),
              ElementsAre("0 readFpgaImageInstalledRevision(): Out-of-bounds error in reading fpga "
                          "hamImpl at fpga revision offset=5000, hamImpl size=4096: Fpga0 has no "
                          "register at 0x1388",
                          "0 doCheckForUpgrade(): Could not read the existing revision from fpga "
                          "image. Proceeding to upgrade anyway..."));
}

TEST(FpgaMarkerFile, StopsEvenAForcedUpgradeBeforeAnythingIsRead) {
  for (auto const& makeup : {outdated, corrupt}) {
    FpgaSandbox box;
    auto const flash = box.directory() / "mnt/flash";
    fs::create_directories(flash);
    std::ofstream{flash / "ZorlanCard-DontUpgrade"};
    auto& fpga = box.insertFpga(makeup);
    if (!makeup.installedRevision) fs::remove(fpga.config->upgrade.configureImage.str());

    ASSERT_TRUE(box.runUntil(DriverState::poweredOn));
    EXPECT_THAT(box.machineTraces(0),
                Contains("0 doCheckForUpgrade(): Not verifying fpga version because "
                         "ZorlanCard-DontUpgrade is present"));
    EXPECT_THAT(box.logged(missingRevisionLog), IsEmpty());
    EXPECT_THAT(fpga.invocations(), IsEmpty());
  }
}

}  // namespace
}  // namespace Testing
