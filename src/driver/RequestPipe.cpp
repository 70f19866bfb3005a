// The card's named pipe, through which a process asks for a power cycle and says why. A message is
// a type byte, a length byte and that many bytes of value; both header bytes are signed. Nothing
// that arrives here is trusted.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string>

#include "agent/ConfigReactor.h"
#include "agent/Trace.h"
#include "driver/PcieCardDriver.h"

namespace Bayward {
namespace {

constexpr mode_t pipeMode = 0666;
constexpr std::size_t readSize = 4096;

constexpr int typeOffset = 0;
constexpr int lengthOffset = 1;
constexpr int headerSize = 2;
constexpr int powerCycleType = 1;

// What the system answers for a path that holds a socket: there is a file, but not one that can
// be opened as asked.
constexpr int notAFifo = ENXIO;

// Returns 0, also when there was nothing to remove, or the number of the error.
int removeFile(Vek::String8 const& path) {
  return unlink(path.c_str()) == 0 || errno == ENOENT ? 0 : errno;
}

// Returns 0 for a FIFO, or the number of the error that the descriptor is refused with.
int fifoError(int descriptor) {
  struct stat file {};
  if (fstat(descriptor, &file) != 0) return errno;
  return S_ISFIFO(file.st_mode) ? 0 : notAFifo;
}

// The loop may refuse even a FIFO, when the system has no watch left to give. The object then
// holds no descriptor, and the answer says why.
std::optional<std::string> watchReadable(Vek::FileDescriptor& descriptor) {
  Vek::Expect const expect(Vek::InternalException::id);
  try {
    descriptor.notifyOnReadableIs(true);
    return std::nullopt;
  } catch (Vek::InternalException const& refusal) {
    descriptor.descriptorIs(Vek::noDescriptor);
    return refusal.what();
  }
}

}  // namespace

// A card is powered and watched all the same when its pipe cannot be made.
void PcieCardDriver::setupRequestPipe() {
  CARD_TRACE(4, "setupRequestPipe");
  auto const path = Hardware::Card::CardStatus::powerRequestPipePath(name());
  if (int const error = removeFile(path)) {
    CARD_TRACE(1, "setupRequestPipe"
                      << "failed to unlink file. " << path << ' ' << std::strerror(error));
  }
  auto pipe = openRequestPipe(path);

  if (auto const earlier = fileDescriptor()) earlier->descriptorIs(Vek::noDescriptor);
  auto const descriptor = Vek::make<Vek::FileDescriptor>("FileDescriptor");
  fileDescriptorIs(descriptor);
  descriptor->descriptorIs(pipe.release());
  descriptor->nonBlockingIs(true);
  if (auto const refusal = watchReadable(*descriptor)) {
    CARD_TRACE(1, "setupRequestPipe"
                      << "failed to open reset fifo." << *refusal);
  }
  descriptor->notifyOnWritableIs(false);
  descriptor->notifyOnExceptionIs(false);

  delayLogSmIs(Vek::activityManager()->clock());
}

// Opened for writing too, so that the pipe does not end when a writer closes it. Whoever may write
// the run directory may have put another file or a link in the pipe's place since it was made;
// only the pipe itself is kept. A part of the setup, which speaks in its name.
Vek::UniqueFd PcieCardDriver::openRequestPipe(Vek::String8 const& path) const {
  if (mkfifo(path.c_str(), pipeMode) != 0) {
    int const error = errno;
    CARD_TRACE_IN("setupRequestPipe", 1,
                  "setupRequestPipe"
                      << "mkfifo for reset error. " << path << ' ' << std::strerror(error));
    return Vek::UniqueFd();
  }
  Vek::UniqueFd pipe(open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW));
  if (int const error = pipe ? fifoError(pipe.get()) : errno) {
    pipe = Vek::UniqueFd();
    CARD_TRACE_IN("setupRequestPipe", 1,
                  "setupRequestPipe"
                      << "failed to open reset fifo." << std::strerror(error));
  }
  return pipe;
}

void PcieCardDriver::cleanupRequestPipe() {
  CARD_TRACE(5, "cleanupRequestPipe");
  if (int const error = removeFile(Hardware::Card::CardStatus::powerRequestPipePath(name()))) {
    CARD_TRACE(1, "cleanupRequestPipe"
                      << "failed to unlink file. " << std::strerror(error));
  }
  if (auto const descriptor = fileDescriptor()) descriptor->descriptorIs(Vek::noDescriptor);
}

// Only the first message of a read counts.
void PcieCardDriver::handleReadable() {
  auto const pipe = fileDescriptor();
  if (!pipe || pipe->descriptor() == Vek::noDescriptor) return;

  std::array<char, readSize> buffer;
  auto const size = read(pipe->descriptor(), buffer.data(), buffer.size());
  if (size < 0) {
    int const error = errno;
    if (error == EAGAIN) return;
    CARD_TRACE(1, "handleReadable read failed! (" << error << ") " << std::strerror(error));
    return;
  }
  if (size < headerSize) {
    CARD_TRACE(1, "handleReadable TLV malformed! size less than tlv hdr.");
    return;
  }
  CARD_TRACE(5, "handleReadable read=" << size);

  int const type = static_cast<signed char>(buffer[typeOffset]);
  int const length = static_cast<signed char>(buffer[lengthOffset]);
  if (length < 1 || headerSize + length > size) {
    CARD_TRACE(1, "handleReadable TLV msg malformed. len=" << length << " sz=" << size);
    return;
  }
  buffer[headerSize + length - 1] = '\0';
  if (type != powerCycleType) {
    CARD_TRACE(1, "handleReadable unknown tlv type=" << type);
    return;
  }
  if (!pipeRequestsBlocked()) handlePowerCyclePipe(&buffer[headerSize]);
}

bool PcieCardDriver::pipeRequestsBlocked() const {
  if (!powerOffReason().empty() || !configReactor()) return true;
  auto const slots = configReactor()->modularSystemConfigSlot();
  auto const slot = slots ? slots->slotConfig(name()) : nullptr;
  return slot && (slot->powerCycleInhibited || slot->underMaintenance);
}

void PcieCardDriver::handlePowerCyclePipe(Vek::String8 const& reason) {
  CARD_TRACE(5, "handlePowerCyclePipe");
  if (!acceptsPowerCycle()) {
    CARD_TRACE(5, "CardDriver handlePowerCyclePipe ignored because driver state is " << state_);
    return;
  }
  CARD_TRACE(5, "CardDriver handlePowerCyclePipe at " << Vek::now());
  disarmAndSetState(bringUp);
  if (delayLogSm_) delayLogSm_->setPowerCycleReason(reason);
}

Vek::Ptr<CardPipePowerCycleLogSm> PcieCardDriver::delayLogSmIs(ClockPtr const& clock) {
  return delayLogSm_ && delayLogSm_->clock() == clock ? delayLogSm_ : newDelayLogSm(clock);
}

Vek::Ptr<CardPipePowerCycleLogSm> PcieCardDriver::newDelayLogSm(ClockPtr const& clock) {
  auto const logger = CardPipePowerCycleLogSm::CardPipePowerCycleLogSmIs(clock, this);
  delayLogSmDel();
  return delayLogSm_ = logger;
}

}  // namespace Bayward
