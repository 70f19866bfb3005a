// Descriptors on the event loop: who is woken, who is not, and who closes them.
#include <fcntl.h>

#include <set>

#include "platform/Follower.h"

namespace Testing {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::SizeIs;

// Its reading end is on the loop.
struct Pipe {
  // Both ends get an owner at once. The reading end doesn't block, so reading an empty pipe
  // returns instead of stopping the test.
  Pipe() {
    int ends[2];
    if (pipe(ends) != 0) Vek::throwSystemError("pipe");
    writer = Vek::UniqueFd(ends[1]);
    reader->descriptorIs(ends[0]);
    reader->nonBlockingIs(true);
    reader->notifyOnReadableIs(true);
  }
  void send(std::string const& text) const {
    ASSERT_EQ(write(writer.get(), text.data(), text.size()), std::ssize(text));
  }
  // Gives 1 for a byte, 0 once the writing end is closed and the pipe is empty, and -1 if there is
  // nothing to read yet.
  ssize_t takeOneByte() const {
    char byte = 0;
    return read(reader->descriptor(), &byte, 1);
  }

  Vek::Ptr<Vek::FileDescriptor> reader = Vek::make<Vek::FileDescriptor>("pipe");
  Vek::UniqueFd writer;
};

class Descriptor : public FollowerTest {
 protected:
  // The handler keeps a reference to the pipe, so the pipe has to outlive the follower's last
  // call. It takes one byte per call, which leaves the descriptor ready as long as more are
  // waiting.
  static Vek::Ptr<Follower> reading(Pipe const& pipe, Vek::Ptr<Follower> follower) {
    follower->pipe.attach(*follower, pipe.reader);
    follower->inEveryHandler = [&pipe] { EXPECT_EQ(pipe.takeOneByte(), 1); };
    return follower;
  }
};

TEST_F(Descriptor, AWatcherIsWokenUntilItHasDrainedItAndBeforeTimeMovesOn) {
  for (bool const defer : {false, true}) {
    Pipe const pipe;
    auto const a = reading(pipe, defer ? deferred("a") : atOnce("a"));
    // Ten seconds may pass in this run, but the waiting bytes must be served before simulated time
    // moves.
    a->inNextHandler = [start = Vek::now()] { EXPECT_EQ(Vek::now(), start); };
    pipe.send("xyz");
    EXPECT_THAT(heardWithin(10), ElementsAre("a readable", "a readable", "a readable"));
    EXPECT_EQ(pipe.takeOneByte(), -1);
  }
}

TEST_F(Descriptor, WhileNobodyListensAReadyOneLetsTheLoopRestAndLosesNothing) {
  Pipe const pipe;
  auto const a = reading(pipe, deferred("a"));
  // Four ways to stop listening: at the descriptor, at the follower's notifications, through
  // vekDoZombieReactors() and by attaching nothing. Each is undone in the same round, and the byte
  // sent meanwhile must then be heard.
  for (auto const& listen : std::vector<std::function<void(bool)>>{
           [&](bool on) { pipe.reader->notifyOnReadableIs(on); },
           [&](bool on) { a->hasNotificationActiveIs(on); },
           [&](bool on) { a->vekDoZombieReactors(!on); },
           [&](bool on) { a->pipe.attach(*a, on ? pipe.reader : nullptr); },
       }) {
    pipe.send("x");
    listen(false);
    // The byte keeps the descriptor ready all the while, so a loop that still watched it would
    // keep turning.
    EXPECT_LE(turnsWithin(10), 2);
    EXPECT_THAT(heard(), IsEmpty());
    listen(true);
    EXPECT_THAT(heardInTheLoop(), ElementsAre("a readable"));
  }
}

TEST_F(Descriptor, AHangUpReachesTheReaderWhichMayDestroyItInTheHook) {
  auto const before = openDescriptors();
  Pipe pipe;
  auto const a = atOnce("a");
  a->pipe.attach(*a, pipe.reader);
  a->inNextHandler = [&] {
    EXPECT_EQ(pipe.takeOneByte(), 0);
    // Lets go of both references to the descriptor, the pipe's and the follower's, while its own
    // hook is running.
    pipe.reader = nullptr;
    a->pipe.detach();
  };
  pipe.writer = Vek::UniqueFd();
  // Waits for a second call that must not come.
  EXPECT_FALSE(loop.runFor(10, [&] { return calls.size() > 1; }));
  EXPECT_THAT(heard(), ElementsAre("a readable"));
  EXPECT_EQ(openDescriptors(), before);
}

TEST_F(Descriptor, TheEventOfAClosedOneDoesNotReachTheHeirOfItsNumber) {
  Pipe const first, quiet;
  Pipe second;
  auto const a = reading(first, atOnce("a")), b = reading(second, atOnce("b"));
  // Both pipes are ready when the loop looks. The first handler closes b's descriptor and puts a
  // silent one under the same number, so the event already seen for b no longer applies.
  a->inNextHandler = [&] {
    int const number = second.reader->descriptor();
    second.reader->descriptorIs(Vek::noDescriptor);
    second.reader->descriptorIs(dup2(quiet.reader->descriptor(), number));
  };
  first.send("x");
  second.send("x");
  EXPECT_THAT(heardInTheLoop(), ElementsAre("a readable"));
  quiet.send("x");
  EXPECT_THAT(heardInTheLoop(), ElementsAre("b readable"));
}

TEST_F(Descriptor, ItIsKeptFromChildrenAndClosedExactlyOnce) {
  Pipe pipe;
  int const number = pipe.reader->descriptor();
  // Setting the number that it already has must not close it.
  pipe.reader->descriptorIs(number);
  EXPECT_EQ(fcntl(number, F_GETFD), FD_CLOEXEC);

  pipe.reader->descriptorIs(Vek::noDescriptor);
  EXPECT_EQ(fcntl(number, F_GETFD), -1);

  // Takes over the freed number. If the reader closed it once more on its way out, this descriptor
  // would be lost.
  Vek::UniqueFd const heir(dup2(pipe.writer.get(), number));
  pipe.reader = nullptr;
  EXPECT_NE(fcntl(heir.get(), F_GETFD), -1);
}

TEST_F(Descriptor, AFloodStarvesNeitherTheOthersNorADeadline) {
  std::vector<Pipe> const pipes(100);
  std::vector<Vek::Ptr<Follower>> readers;
  for (auto const& pipe : pipes) {
    readers.push_back(reading(pipe, deferred(std::to_string(readers.size()))));
    pipe.send(std::string(100, 'x'));
  }
  // The first reader no longer takes its bytes, so its pipe stays ready throughout the run.
  readers.front()->inEveryHandler = nullptr;
  readers.front()->clock->timeMinIs(Vek::now());
  // Within just over three calls per pipe, each of the 100 readers must have been heard, and the
  // first one's deadline too: 101 different calls.
  loop.runFor(0, [&] { return calls.size() > 3 * pipes.size(); });
  EXPECT_THAT(std::set(calls.begin(), calls.end()), SizeIs(pipes.size() + 1));
}

}  // namespace
}  // namespace Testing
