// A card's named pipe: what may arrive in it, who may be cycled by it, and its own life.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/epoll.h>
#include <sys/fsuid.h>
#include <sys/stat.h>

#include <fstream>

#include "platform/hardware/Supervisor.h"
#include "support/AgentTest.h"

// A writer of the run directory may change it between two calls of the driver, and the system may
// run out of watches for the loop. These two stand in for the system's calls so that a test can
// make either happen at the one moment that matters: once the pipe is made, before it is watched.
namespace {

// A one-shot hook. It gets the path of a pipe that has just been made and runs before mkfifo
// returns to its caller, so the caller goes on with whatever the hook left there.
std::function<void(std::filesystem::path const& pipe)> afterNextMkfifo;
// The errno with which the next request to add a watch fails. Zero lets the request through to the
// system.
int nextWatchRefusal = 0;

template <class Call>
Call* systemCall(char const* name) {
  // RTLD_NEXT looks behind this program in the search order and so finds the system's own
  // function. A plain lookup by name could find the replacement below, which would then call
  // itself without end.
  return reinterpret_cast<Call*>(dlsym(RTLD_NEXT, name));
}

}  // namespace

// The system's name with C linkage makes the driver's calls bind to this definition. The real
// function is looked up once, on the first call.
extern "C" int mkfifo(char const* path, mode_t mode) noexcept {
  static auto* const make = systemCall<int(char const*, mode_t)>("mkfifo");
  int const result = make(path, mode);
  // A failed mkfifo leaves the hook armed. The exchange empties the hook before it runs, so a hook
  // that made a pipe itself would not be entered again.
  if (result == 0 && afterNextMkfifo) std::exchange(afterNextMkfifo, nullptr)(path);
  return result;
}

extern "C" int epoll_ctl(int loop, int operation, int descriptor, epoll_event* event) noexcept {
  static auto* const control = systemCall<int(int, int, int, epoll_event*)>("epoll_ctl");
  // Only additions are refused, so changing or dropping an existing watch still works while a
  // refusal is pending. The exchange resets the refusal, so one addition fails and the next one
  // reaches the system.
  if (operation == EPOLL_CTL_ADD && nextWatchRefusal) {
    errno = std::exchange(nextWatchRefusal, 0);
    return -1;
  }
  return control(loop, operation, descriptor, event);
}

namespace Testing {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using enum Bayward::PcieCardDriver::DriverState;
using Hardware::ModularSystem::SlotConfig;
using testing::Contains;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::IsEmpty;
using testing::IsSupersetOf;

std::string const poweredOnAgain = withLabel("Card Fabric1 has been powered on.");

std::string cycledDueTo(std::string const& reason) {
  return "Card Fabric1 was power cycled due to " + reason;
}

class RequestPipe : public AgentTest {
 protected:
  fs::path const path = directory() / "Fabric1.pipe";

  void request(std::string const& reason) { writePipe(powerCycleMessage(reason)); }

  // Waits for the card to be on again and then for the reason, which is due 30 seconds after the
  // call and not after the power-on. If the call is made at 100 and the card is on at 112, the
  // second wait is 100 + 30 - 112 = 18 seconds. If the first wait fails, its result is returned
  // and the second is skipped.
  testing::AssertionResult cyclesAndLogs(std::string const& reason) {
    auto const start = elapsed();
    auto const cycled = logsAfter(powerOnTime, poweredOnAgain);
    return cycled ? logsAfter(start + 30 - elapsed(), cycledDueTo(reason)) : cycled;
  }

  testing::AssertionResult servesARequest() {
    request("test");
    return cyclesAndLogs("test");
  }

  // Enters a fresh configuration for the slot with at most the one given flag set. Without a
  // setting no flag is raised, which is how a test lifts one that it entered before.
  void slotIs(Vek::Name const& card, bool SlotConfig::*setting = nullptr) {
    auto const slot = Vek::make<SlotConfig>(card);
    if (setting) *slot.*setting = true;
    chassis.database().slots->slotConfig.insert(slot);
  }
};

TEST_F(RequestPipe, CyclesItsOwnCardAndLogsTheReasonHalfAMinuteLater) {
  powerOn();
  powerOn({}, "Fabric2");
  // A moment with many decimals shows how the trace prints time: 1010.123456789 appears with
  // twelve significant digits, as 1010.12345679.
  loop.runUntil(1010.123456789);
  recordTraces("Card");

  // Type 1, then length 5 for "test" and its closing zero, so 2 + 5 = 7 bytes are read. The s
  // suffix is needed because a plain C string would end at the zero.
  writePipe("\1\5test\0"s);
  EXPECT_TRUE(cyclesAndLogs("test"));
  EXPECT_TRUE(logsNothing());
  EXPECT_THAT(traces,
              IsSupersetOf({"5 Fabric1 handleReadable read=7", "5 Fabric1 handlePowerCyclePipe",
                            "5 Fabric1 CardDriver handlePowerCyclePipe at 1010.12345679",
                            "5 setPowerCycleReason Fabric1 setPowerCycleReason=test"}));
  // The second card is powered on as well, so that a request which reached the wrong driver would
  // show up here.
  EXPECT_THAT(statesEntered("Fabric2"), IsEmpty());
}

TEST_F(RequestPipe, TakesAnyReasonAsPlainTextAndOnlyTheFirstMessageOfARead) {
  // The length counts the closing zero. The last counted byte is not part of the reason even when
  // it is not zero, so "abcd" with length 4 gives "abc", and a zero further in ends the reason
  // early. A reason of 126 characters plus its zero gives 127, the largest length a signed byte
  // can hold. Line ends come out as \x0a and \x0d, so a reason cannot start a log line of its own,
  // and percent signs are not taken as a format.
  struct {
    std::string bytes;
    std::string reason;
  } const rows[] = {
      {"\1\1\0"s, ""},
      {"\1\4abcd", "abc"},
      {"\1\6ab\0cd\0"s, "ab"},
      {powerCycleMessage(std::string(126, 'x')), std::string(126, 'x')},
      {powerCycleMessage("%n%s%n 100%"), "%n%s%n 100%"},
      {powerCycleMessage("one\nforged line\r"), "one\\x0aforged line\\x0d"},
      {powerCycleMessage("first") + powerCycleMessage("second"), "first"},
  };
  powerOn();
  recordTraces("Card");
  for (auto const& row : rows) {
    writePipe(row.bytes);
    EXPECT_TRUE(cyclesAndLogs(row.reason));
    EXPECT_THAT(traces,
                Contains("5 setPowerCycleReason Fabric1 setPowerCycleReason=" + row.reason));
  }
  // One trace for each row proves that the second message in the last row was dropped and not
  // served later.
  EXPECT_THAT(traces, Contains("5 Fabric1 handlePowerCyclePipe").Times(std::size(rows)));
}

TEST_F(RequestPipe, TracesAndDropsWhatIsNoRequestAndServesTheNext) {
  auto const read = [](int size) {
    return "5 Fabric1 handleReadable read=" + std::to_string(size);
  };
  auto const error = [](char const* text) { return "1 Fabric1 handleReadable "s + text; };
  // The header is two bytes and the length is signed, so \x80 is reported as -128. The length is
  // checked before the type: type 2 with length 127 is traced as malformed, not as unknown. An
  // unknown type discards the rest of its read, so the request for "hidden" in the same 3 + 9 = 12
  // bytes is lost. The last row holds 8193 bytes, which arrive as 4096, 4096 and a single byte too
  // short for a header.
  struct {
    std::string bytes;
    std::vector<std::string> traces;
  } const rows[] = {
      {"\1", {error("TLV malformed! size less than tlv hdr.")}},
      {"\1\1", {read(2), error("TLV msg malformed. len=1 sz=2")}},
      {"\1\0x"s, {read(3), error("TLV msg malformed. len=0 sz=3")}},
      {"\1\5test", {read(6), error("TLV msg malformed. len=5 sz=6")}},
      {"\1\x80" + std::string(200, 'x'), {read(202), error("TLV msg malformed. len=-128 sz=202")}},
      {"\2\x7f", {read(2), error("TLV msg malformed. len=127 sz=2")}},
      {"\0\1\0"s, {read(3), error("unknown tlv type=0")}},
      {"\x81\1\0"s, {read(3), error("unknown tlv type=-127")}},
      {"\2\1\0"s + powerCycleMessage("hidden"), {read(12), error("unknown tlv type=2")}},
      {std::string(2 * 4096 + 1, '\xff'),
       {read(4096), error("TLV msg malformed. len=-1 sz=4096"), read(4096),
        error("TLV msg malformed. len=-1 sz=4096"),
        error("TLV malformed! size less than tlv hdr.")}},
  };
  powerOn();
  recordTraces("Card");
  for (auto const& row : rows) {
    SCOPED_TRACE(&row - rows);
    // The request that ends each round leaves traces of its own, which would spoil the exact
    // comparison of the next row.
    traces.clear();
    writePipe(row.bytes);
    settle();
    EXPECT_THAT(traces, ElementsAreArray(row.traces));
    // A good request after each bad one shows that nothing of the bad one is kept and that the
    // pipe is still being watched.
    EXPECT_TRUE(servesARequest());
  }
}

TEST_F(RequestPipe, IsDeafWhileTheFuseOrTheCardsSlotForbidsACycle) {
  // The fuse cannot power this card off, so nothing but the pipe's own check stands in the way.
  powerOn({.withoutPins = {Signal::ecbOn1, Signal::ecbOn2}});
  settle();
  recordTraces("Card");
  // Returns a copy of the traces. A lone read=7 means that the message was taken out of the pipe
  // but went no further, as handlePowerCyclePipe would have left a trace too.
  auto const tracesOfARequest = [&] {
    traces.clear();
    request("test");
    loop.runFor(patience);
    return traces;
  };

  for (auto const setting : {&SlotConfig::powerCycleInhibited, &SlotConfig::underMaintenance}) {
    slotIs(firstCard, setting);
    EXPECT_THAT(tracesOfARequest(), ElementsAre("5 Fabric1 handleReadable read=7"));
  }
  // Lifts both flags from the card's own slot and puts another card's slot under maintenance. From
  // here only the request to power off can be what stops the cycle.
  slotIs(firstCard);
  slotIs("Fabric2", &SlotConfig::underMaintenance);
  chassis.requestPowerOff(firstCard);
  EXPECT_THAT(tracesOfARequest(), ElementsAre("5 Fabric1 handleReadable read=7"));

  chassis.withdrawPowerOff(firstCard);
  // The requests read while cycling was forbidden are not kept for later, so nothing happens until
  // a new one arrives.
  EXPECT_TRUE(logsNothing());
  EXPECT_TRUE(servesARequest());
}

TEST_F(RequestPipe, DropsARequestForACardOnItsWayUpAndServesOneForAFailedCard) {
  auto& card = insert();
  // Holding this signal low keeps the driver in enableSmbus, a state in which it is still powering
  // the card on.
  card.hold(Signal::smbusEnable, false);
  ASSERT_TRUE(runUntil(enableSmbus));
  recordTraces("Card");
  request("too early");
  // The ignored request neither cuts short nor restarts the wait of about 60 seconds that ends in
  // powerFailed.
  EXPECT_THAT(timeUntil(powerFailed), about(60));
  EXPECT_THAT(traces, Contains("5 Fabric1 CardDriver handlePowerCyclePipe ignored because driver "
                               "state is enableSmbus"));
  EXPECT_THAT(logged("HARDWARE_CARD_POWER_CYCLE"), IsEmpty());

  card.releaseAll();
  EXPECT_TRUE(servesARequest());
  EXPECT_TRUE(logsNothing());
}

TEST_F(RequestPipe, LogsABurstOnceWithTheLastReasonThatWasServed) {
  powerOn();
  request("first");
  loop.runFor(29);
  // Comes one second before the first reason would be logged at 30, and starts the wait afresh, so
  // the log is now due at 29 + 30 = 59.
  request("second");
  loop.runFor(1);
  // Arrives one second into the second cycle, while the card is still on its way up, and so must
  // not replace the reason that is waiting.
  request("ignored");
  loop.runFor(10);
  // The time is now 29 + 1 + 10 = 40, which leaves 59 - 40 = 19 seconds.
  EXPECT_TRUE(logsAfter(19, cycledDueTo("second")));
  loop.runFor(patience);
  EXPECT_EQ(logged("HARDWARE_CARD_POWER_CYCLE").size(), 1);
}

TEST_F(RequestPipe, LogsNothingForACardThatIsPulledInTimeWhoeverStillHoldsItsDriver) {
  powerOn();
  request("test");
  loop.runFor(29);
  // These references keep the driver and its logger alive after the removal. The log must
  // therefore be stopped by the removal itself, not by a destructor.
  auto held = driver();
  auto const logger = held->delayLogSm();
  chassis.remove(firstCard);
  EXPECT_TRUE(logsNothing());

  // With the driver released, only the logger remains. Even when it is armed by hand it must stay
  // silent, as its card is gone.
  held = nullptr;
  logger->hasNotificationActiveIs(true);
  logger->setPowerCycleReason("orphaned");
  EXPECT_TRUE(logsNothing());
}

TEST_F(RequestPipe, ReplacesWhateverFileIsInItsPlaceWithAFifoUnderTheProcessMask) {
  // The mode asked for is 0666. Under mask 027 that leaves 0640, and under mask 0 all of it.
  for (mode_t const mask : {0, 027}) {
    std::ofstream(path) << "left behind";
    auto const earlierMask = umask(mask);
    insert();
    // The mask belongs to the whole process, so it is put back at once, before a check or another
    // file can be affected by it.
    umask(earlierMask);
    EXPECT_TRUE(fs::is_fifo(path));
    EXPECT_EQ(fs::status(path).permissions(), fs::perms(0666 & ~mask));
    chassis.remove(firstCard);
  }
}

TEST_F(RequestPipe, ThatCannotBeMadeDoesNotKeepItsCardFromPoweringOn) {
  // A directory can neither be unlinked nor give way to a fifo, so both steps of the setup fail,
  // and the unlinking at cleanup fails as well.
  fs::create_directory(path);
  recordTraces("Card");
  powerOn();
  // Without a descriptor this must return quietly: the expected traces below hold no line from
  // handleReadable.
  driver()->handleReadable();
  chassis.remove(firstCard);

  std::erase_if(traces, [](auto const& trace) {
    return trace.find("RequestPipe") == trace.npos && trace.find("handleReadable") == trace.npos;
  });
  auto const name = path.string();
  EXPECT_THAT(
      traces,
      ElementsAre("4 Fabric1 setupRequestPipe",
                  "1 Fabric1 setupRequestPipefailed to unlink file. " + name + " Is a directory",
                  "1 Fabric1 setupRequestPipemkfifo for reset error. " + name + " File exists",
                  "5 Fabric1 cleanupRequestPipe",
                  "1 Fabric1 cleanupRequestPipefailed to unlink file. Is a directory"));
}

TEST_F(RequestPipe, ThatCannotBeOpenedIsStillRemoved) {
  recordTraces("Card");
  // The pipe is made while file access is checked as another user, who needs write permission in
  // this directory.
  fs::permissions(directory(), fs::perms::all);
  // Root may open any file. For any other user this call changes nothing.
  constexpr uid_t nobody = 65534;
  auto const earlierUser = setfsuid(nobody);
  // With this mask the fifo is made with no permissions at all, so even its owner is denied when
  // opening it. Mask and user are both restored before anything is checked.
  auto const earlierMask = umask(0777);
  insert();
  umask(earlierMask);
  setfsuid(earlierUser);

  EXPECT_THAT(traces,
              Contains("1 Fabric1 setupRequestPipefailed to open reset fifo.Permission denied"));
  EXPECT_TRUE(runUntil(poweredOn));
  chassis.remove(firstCard);
  EXPECT_FALSE(fs::exists(path));
}

TEST_F(RequestPipe, ThatIsSwappedOrThatTheLoopRefusesLeavesNothingOpenAndTheCardPowered) {
  // The run directory within the test's own, so that a link can lead out of it.
  auto const run = directory() / "run";
  fs::create_directory(run);
  Fru::runDirectoryIs(run.string());
  auto const fileOutside = directory() / "file";
  auto const fifoOutside = directory() / "fifo";
  std::ofstream(fileOutside) << "not for the agent";
  // This call passes through the replacement above too, so it has to come before a hook is armed,
  // or it would use the hook up.
  ASSERT_EQ(mkfifo(fifoOutside.c_str(), 0600), 0);
  // Builds a hook that removes the new pipe and puts something else under its name. It captures by
  // copy because the hook runs after this lambda has returned.
  auto const replaceWith = [](auto make) {
    return [=](fs::path const& pipe) {
      fs::remove(pipe);
      make(pipe);
    };
  };
  auto const linkTo = [&](fs::path const& target) {
    return replaceWith([=](fs::path const& pipe) { fs::create_symlink(target, pipe); });
  };
  std::string const refusedLink = "Too many levels of symbolic links";
  // The first three rows swap the pipe for an ordinary file, a link to a file and a link to a real
  // fifo. Links are refused whatever they lead to. The last row leaves the pipe alone and makes
  // the loop refuse the watch, so a descriptor that was opened must be closed again.
  struct {
    std::function<void(fs::path const&)> change;
    std::string error;
  } const rows[] = {
      {replaceWith([](fs::path const& pipe) { std::ofstream(pipe) << "planted"; }),
       "No such device or address"},
      {linkTo(fileOutside), refusedLink},
      {linkTo(fifoOutside), refusedLink},
      {[](fs::path const&) { nextWatchRefusal = ENOSPC; }, "epoll_ctl: No space left on device"},
  };

  recordTraces("Card");
  // Counted while the slot is empty. An equal count with a powered card means that the failed
  // setup left nothing open.
  auto const descriptors = openDescriptors();
  for (auto const& row : rows) {
    SCOPED_TRACE(row.error);
    traces.clear();
    afterNextMkfifo = row.change;
    insert();
    ASSERT_TRUE(runUntil(poweredOn));
    EXPECT_EQ(driver()->fileDescriptor()->descriptor(), Vek::noDescriptor);
    EXPECT_EQ(openDescriptors(), descriptors);
    std::erase_if(traces,
                  [](auto const& trace) { return trace.find("setupRequestPipe") == trace.npos; });
    EXPECT_THAT(traces,
                ElementsAre("4 Fabric1 setupRequestPipe",
                            "1 Fabric1 setupRequestPipefailed to open reset fifo." + row.error));
    chassis.remove(firstCard);
  }
  // Removing the card may remove the link but not what it points to.
  EXPECT_TRUE(fs::exists(fileOutside) && fs::is_fifo(fifoOutside));
}

TEST_F(RequestPipe, TracesAFailedReadButNeitherAnEmptyPipeNorAMissingFile) {
  powerOn();
  recordTraces("Card");
  driver()->handleReadable();
  // A write-only descriptor makes the read fail with error 9. Opening a fifo this way without
  // blocking works only while it is open for reading, which the driver's old descriptor still
  // ensures when the argument is evaluated.
  driver()->fileDescriptor()->descriptorIs(open(path.c_str(), O_WRONLY | O_NONBLOCK));
  driver()->handleReadable();
  fs::remove(path);
  driver()->cleanupRequestPipe();
  EXPECT_THAT(traces, ElementsAre("1 Fabric1 handleReadable read failed! (9) Bad file descriptor",
                                  "5 Fabric1 cleanupRequestPipe"));
}

TEST_F(RequestPipe, GoesWithItsCardAndLeavesNoDescriptorAndNoUnreadRequest) {
  auto const descriptors = openDescriptors();
  // Holding on to the drivers rules out that their destructors do the cleaning up. Descriptors and
  // files must go when the card goes.
  std::vector<Vek::Ptr<Bayward::PcieCardDriver>> held;
  for (int round = 0; round < 20; ++round) {
    powerOn();
    held.push_back(driver());
    request("unread");
    // Every other card is replaced without the slot ever being empty.
    if (round % 2) chassis.remove(firstCard);
  }
  EXPECT_TRUE(logsNothing());
  EXPECT_THAT(logged("HARDWARE_CARD_POWER_CYCLE"), IsEmpty());
  EXPECT_EQ(openDescriptors(), descriptors);
  EXPECT_TRUE(fs::is_empty(directory()));
}

TEST_F(RequestPipe, ThatIsSetUpAgainClosesTheFirstDescriptorAndKeepsAPendingLog) {
  powerOn();
  request("pending");
  loop.runFor(10);

  auto const descriptors = openDescriptors();
  // Keeps the old descriptor object alive, so the equal count below shows that setupRequestPipe
  // closes it and does not leave that to the last reference.
  auto const first = driver()->fileDescriptor();
  driver()->setupRequestPipe();
  EXPECT_EQ(openDescriptors(), descriptors);
  // The new setup does not restart the wait: 10 of the 30 seconds have passed and 20 remain.
  EXPECT_TRUE(logsAfter(20, cycledDueTo("pending")));
  EXPECT_TRUE(servesARequest());
}

TEST_F(RequestPipe, SilencesALoggerThatIsReplacedByOneOnAnotherClock) {
  powerOn();
  request("dropped");
  loop.runFor(10);
  // The old logger is kept alive, so its silence comes from being replaced and not from being
  // destroyed.
  auto const first = driver()->delayLogSm();
  EXPECT_NE(driver()->delayLogSmIs(Vek::make<Vek::Clock>("another")), first);
  EXPECT_TRUE(logsNothing());
}

TEST_F(RequestPipe, DoesWithoutALoggerOrADescriptorThatHasBeenTakenAway) {
  powerOn();
  driver()->delayLogSmDel();
  request("unlogged");
  EXPECT_TRUE(logsAfter(powerOnTime, poweredOnAgain));
  EXPECT_TRUE(logsNothing());

  // The descriptor is detached from the driver but still referenced here. The driver then has
  // nothing to read from, and the request stays unread.
  auto const taken = driver()->fileDescriptorDel();
  request("unread");
  driver()->handleReadable();
  EXPECT_TRUE(logsNothing());
  // The file is removed by its path, so cleanup works without a descriptor.
  driver()->cleanupRequestPipe();
  EXPECT_FALSE(fs::exists(path));

  // Setting up again must bring back the logger as well as the descriptor, since servesARequest
  // also waits for the logged reason.
  driver()->setupRequestPipe();
  EXPECT_TRUE(servesARequest());
}

}  // namespace
}  // namespace Testing
