/*
 * Turns a command line into a job, or into nothing when its form is wrong. The file name in the
 * first word picks one of two parsers, and each checks the whole line before it builds a Job, so a
 * caller gets no half-read one.
 */
#include "sim/tool/Job.h"

#include <cstdio>

#include "sim/tool/Protocol.h"

namespace Sim::Protocol {
namespace {

using Words = std::vector<std::string>;

bool isNumber(std::string const& word) {
  // The empty word needs its own test: the search finds nothing in it and would let it pass.
  return !word.empty() && word.find_first_not_of("0123456789") == std::string::npos;
}

bool isPciAddress(std::string const& word) {
  int length = -1;
  // %n stores the characters read only when all before it has matched, otherwise -1 stays and
  // equals no size. 0000:01:00.0 gives 12; one more character makes the word 13 long and fails.
  std::sscanf(word.c_str(), "%*4x:%*2x:%*2x.%*1x%n", &length);
  return length == std::ssize(word);
}

std::optional<Job> programmerJob(Words const& words) {
  enum { action = 1, chain, address, image, count };
  bool const valid = words.size() == count && words[chain].starts_with("-f") &&
                     words[address].starts_with("-b") && isPciAddress(words[address].substr(2));
  if (valid && words[action] == "-aCONFIGURE") return Job{configure, words[image]};
  if (valid && words[action] == "-aPROGRAM") return Job{program, words[image]};
  return std::nullopt;
}

std::optional<Job> spiWriterJob(Words const& words) {
  enum { sectors = 4, image = 6, address = 8, capacity = 10, count = 12 };
  if (words.size() != count) return std::nullopt;
  // Values that may vary are copied from the input, so one comparison checks the fixed words and
  // their order.
  Words const form{words[0],       "-operation",     "write",         "-sectors",
                   words[sectors], "-imageFilePath", words[image],    "-address",
                   words[address], "-fifoCapacity",  words[capacity], "-writeEnableDelay"};
  bool const valid = words == form && isNumber(words[sectors]) && isNumber(words[capacity]) &&
                     isPciAddress(words[address]);
  return valid ? std::optional(Job{program, words[image]}) : std::nullopt;
}

}  // namespace

std::optional<Job> jobOf(Words const& words) {
  if (words.empty()) return std::nullopt;
  bool const spi = std::filesystem::path(words[0]).filename() == spiWriterName;
  return spi ? spiWriterJob(words) : programmerJob(words);
}

}  // namespace Sim::Protocol
