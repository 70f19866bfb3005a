// The programming tool of the simulated FPGAs, and under the name spiReprogram their SPI flash
// writer. It flashes an image by copying it.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <optional>
#include <vector>

#include "platform/vek/UniqueFd.h"
#include "sim/tool/Protocol.h"

namespace {

namespace fs = std::filesystem;
namespace Protocol = Sim::Protocol;
using Words = std::vector<std::string>;

constexpr int usageError = 2;

struct Job {
  std::string step;
  fs::path image;
};

bool isNumber(std::string const& word) {
  return !word.empty() && word.find_first_not_of("0123456789") == std::string::npos;
}

bool isPciAddress(std::string const& word) {
  int length = -1;
  std::sscanf(word.c_str(), "%*4x:%*2x:%*2x.%*1x%n", &length);
  return length == std::ssize(word);
}

std::optional<Job> parseProgrammer(Words const& words) {
  enum { action = 1, chain, address, image, count };
  bool const valid = words.size() == count && words[chain].starts_with("-f") &&
                     words[address].starts_with("-b") && isPciAddress(words[address].substr(2));
  if (valid && words[action] == "-aCONFIGURE") return Job{Protocol::configure, words[image]};
  if (valid && words[action] == "-aPROGRAM") return Job{Protocol::program, words[image]};
  return std::nullopt;
}

std::optional<Job> parseSpiWriter(Words const& words) {
  enum { sectors = 4, image = 6, address = 8, capacity = 10, count = 12 };
  if (words.size() != count) return std::nullopt;
  Words const form{words[0],       "-operation",     "write",         "-sectors",
                   words[sectors], "-imageFilePath", words[image],    "-address",
                   words[address], "-fifoCapacity",  words[capacity], "-writeEnableDelay"};
  bool const valid = words == form && isNumber(words[sectors]) && isNumber(words[capacity]) &&
                     isPciAddress(words[address]);
  return valid ? std::optional(Job{Protocol::program, words[image]}) : std::nullopt;
}

void record(Words const& words, fs::path const& file) {
  std::ofstream out(file, std::ios::app);
  out << words.size();
  for (auto const& word : words) out << ' ' << std::quoted(word);
  out << '\n';
}

// The reader goes at the latest with the chassis's process, so no tool is left behind.
void hangWhileRead(fs::path const& fifo) {
  Vek::UniqueFd const pipe(open(fifo.c_str(), O_WRONLY | O_NONBLOCK));
  pid_t const self = getpid();
  signal(SIGPIPE, SIG_IGN);
  if (!pipe || write(pipe.get(), &self, sizeof self) < 0) return;
  pollfd broken{.fd = pipe.get(), .events = 0, .revents = 0};
  poll(&broken, 1, -1);
}

int run(Job const& job, Words const& words) {
  auto const directory = job.image.parent_path();
  record(words, directory / Protocol::invocations);

  hangWhileRead(directory / (job.step + Protocol::hangs));
  if (fs::exists(directory / (job.step + Protocol::dies))) raise(SIGKILL);
  if (fs::exists(directory / (job.step + Protocol::fails))) return EXIT_FAILURE;

  if (!fs::is_regular_file(job.image)) return EXIT_FAILURE;
  if (job.step == Protocol::configure) return EXIT_SUCCESS;
  std::error_code error;
  fs::copy_file(job.image, directory / Protocol::flash, fs::copy_options::overwrite_existing,
                error);
  return error ? EXIT_FAILURE : EXIT_SUCCESS;
}

}  // namespace

int main(int argc, char** argv) {
  Words const words(argv, argv + argc);
  bool const spi = !words.empty() && fs::path(words[0]).filename() == Protocol::spiWriterName;
  if (auto const job = spi ? parseSpiWriter(words) : parseProgrammer(words))
    return run(*job, words);

  std::cerr << "usage: bayward-fpga-tool -aCONFIGURE|-aPROGRAM -fCHAIN -bADDRESS IMAGE\n"
               "       spiReprogram -operation write -sectors N -imageFilePath IMAGE"
               " -address ADDRESS -fifoCapacity N -writeEnableDelay\n";
  return usageError;
}
