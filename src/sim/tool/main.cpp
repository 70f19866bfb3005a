// The programming tool of the simulated FPGAs, and under the name spiReprogram their SPI flash
// writer. It flashes an image by copying it.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>

#include <fstream>
#include <iomanip>
#include <iostream>

#include "platform/vek/UniqueFd.h"
#include "sim/tool/Job.h"
#include "sim/tool/Protocol.h"

namespace {

namespace fs = std::filesystem;
namespace Protocol = Sim::Protocol;
using Words = std::vector<std::string>;

constexpr int usageError = 2;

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

int run(Protocol::Job const& job, Words const& words) {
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
  if (auto const job = Protocol::jobOf(words)) return run(*job, words);

  std::cerr << "usage: bayward-fpga-tool -aCONFIGURE|-aPROGRAM -fCHAIN -bADDRESS IMAGE\n"
               "       spiReprogram -operation write -sectors N -imageFilePath IMAGE"
               " -address ADDRESS -fifoCapacity N -writeEnableDelay\n";
  return usageError;
}
