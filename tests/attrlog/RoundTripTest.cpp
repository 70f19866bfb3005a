// A hard-reset count mirrored from one end of an attribute log to the other, through real bytes.
#include <random>

#include "attrlog/AttributeLogTest.h"

namespace Testing {
namespace {

using testing::AnyOf;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

// Adds outputs with a chosen record size, and random numbers that repeat from run to run: the
// generator starts from its fixed default seed unless a test sets another.
class AttributeLogRoundTrip : public AttributeLogTest {
 protected:
  struct SizedRecords : Out {
    SizedRecords(Vek::Name const& peerName, std::size_t size) : Out(peerName), size(size) {}
    std::size_t maxMessageSize() const override { return size; }
    std::size_t size;
  };
  // Small records make texts of many pieces cheap.
  struct SmallRecords : SizedRecords {
    // 128 bytes less 36 of framing leave 92 characters a piece, so a text of 300 takes four
    // records.
    explicit SmallRecords(Vek::Name const& peerName) : SizedRecords(peerName, 128) {}
  };

  static void expectMirrored(Vek::Ptr<Counter> const& original, LogEnd const& end) {
    // A failed ASSERT leaves this helper only; the calling test goes on.
    auto const replica = end.replica(original->name());
    ASSERT_TRUE(replica);
    // Comparing inside EXPECT_TRUE keeps a failure from printing both texts, which can be 200000
    // characters long.
    EXPECT_TRUE(replica->serialNum() == original->serialNum());
    EXPECT_EQ(replica->count(), original->count());
  }

  // Gives 0 to bound - 1; the bound must not be 0.
  std::size_t below(std::size_t bound) { return random() % bound; }

  std::mt19937 random;
};

TEST_F(AttributeLogRoundTrip, ARebuiltCounterFollowsWithoutEchoAndCanAnswer) {
  counter->serialNumIs("SN1");
  counter->countIs(2);
  publish();
  expectMirrored(counter, far);

  counter->serialNumIs("");
  counter->countInc(1);
  far.demuxer->receive(near.out->take());
  expectMirrored(counter, far);
  // Applying a received value also changes the replica, but its adapter must not write that change
  // back, or the two ends would answer each other without end.
  EXPECT_THAT(drained(far), IsEmpty());

  far.replica()->countIs(9);
  near.demuxer->receive(far.out->take());
  EXPECT_EQ(counter->count(), 9u);
  EXPECT_THAT(drained(near), IsEmpty());
}

TEST_F(AttributeLogRoundTrip, AnOutputIsRefusedAtAttachmentOrCarriesTheWholeLog) {
  // A record's framing is a header, the two tokens and a length. Any log needs it, a text's size
  // and position and a character; a counter's announcement needs it, 42 bytes and the name.
  constexpr std::size_t anyLogNeeds = 28 + 8 + 1;
  struct Case {
    std::size_t size;
    char const* name;
    std::size_t refusedBelow = 0;
  };
  // "Fabric1" needs 28 + 42 + 7 = 77 bytes and "FabricCard12" 28 + 42 + 12 = 82, so each limit is
  // tried from both sides. At 77 the announcement just fits, and the 40000 characters travel 41 at
  // a time in 976 records.
  Case const cases[] = {
      {36, "Fabric1", 77},
      {37, "Fabric1", 77},
      {76, "Fabric1", 77},
      {77, "Fabric1"},
      {81, "FabricCard12", 82},
      {82, "FabricCard12"},
      {32767, "Fabric1"},
      {32768, "Fabric1"},
      {32769, "Fabric1"},
      {65536, "Fabric1"},
      {16 * Out::capacity, "Fabric1"},
  };
  auto const refusal = [](std::size_t needs, std::size_t size) {
    return Vek::format("attribute log: records to 'far' need at least %zu bytes, not %zu", needs,
                       size);
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.size);
    counter = Vek::make<Counter>(c.name);
    Vek::Ptr<Out> const out = Vek::make<SizedRecords>("far", c.size);
    std::optional<LogEnd> from;
    // Below 37 bytes even the demultiplexer is refused and `from` stays empty. The rows this small
    // are refused at attachment too, and leave the loop before `from` is used.
    if (c.size < anyLogNeeds) {
      EXPECT_EQ(errorOf<Vek::RangeException>([&] { Vek::make<Demuxer>(out, near.replicas); }),
                refusal(anyLogNeeds, c.size));
      EXPECT_FALSE(Vek::demuxFor(out->in()));
    } else {
      from.emplace(out);
    }

    if (c.refusedBelow != 0) {
      EXPECT_EQ(
          errorOf<Vek::RangeException>([&] { counter->vekNboAttrLogSaIs(0, 0, out, nullptr); }),
          refusal(c.refusedBelow, c.size));
      // The refusal must leave no trace: no adapter, no extra reference, and no record when the
      // counter changes afterwards.
      EXPECT_FALSE(counter->vekNboAttrLogSa(out));
      EXPECT_EQ(counter->references(), 1u);
      counter->serialNumIs("SN1");
      counter->countIs(1);
      loop.step(0);
      EXPECT_THAT(out->take(), IsEmpty());
      continue;
    }

    LogEnd const to("near");
    auto const arrives = [&] {
      EXPECT_NO_THROW(settle(*from, to));
      expectMirrored(counter, to);
    };
    from->attach(counter)->vekInstantiateSerialize();
    arrives();
    for (auto const& serialNum : {Vek::String8("SN1"), longText(40000)}) {
      counter->serialNumIs(serialNum);
      arrives();
    }
    counter->countIs(5);
    arrives();
  }
}

TEST_F(AttributeLogRoundTrip, AReplicaCanBeMirroredOnward) {
  LogEnd const relay("beyond"), beyond("relay");
  publish();
  relay.attach(far.replica())->vekInstantiateSerialize();
  settle(relay, beyond);
  counter->serialNumIs(longText(200000));
  counter->countIs(1);
  // The two hops have to be settled in this order, since the relay has nothing to pass on until
  // the far replica has received the change.
  settle();
  settle(relay, beyond);
  expectMirrored(counter, beyond);
}

TEST_F(AttributeLogRoundTrip, AFullOutputHoldsOnlyTheLastValueBack) {
  publish();
  // 5000 count records of 28 bytes are 140000, about twice what the output holds. Those that do
  // not fit are not queued one by one: their attribute is marked, and the value it has when room
  // comes free is sent.
  for (int i = 0; i < 5000; ++i) counter->countInc(1);
  counter->serialNumIs("SN2");
  far.demuxer->receive(near.out->take());
  EXPECT_LT(far.replica()->count(), 5000u);
  EXPECT_THAT(drained(near), ElementsAre("serial SN2", "count 5000"));
}

TEST_F(AttributeLogRoundTrip, EitherEndMaySuspendTheLogAndResumingCatchesUp) {
  using State = Vek::Dir::Entry::State;
  auto const origin = publish();
  for (auto const& asker :
       {far.replica()->vekNboAttrLogSa(far.out), counter->vekNboAttrLogSa(near.out)}) {
    asker->syncModeIs(Adapter::SyncMode::suspended);
    // The request has to travel before the count changes, or the other end would still pass the
    // change on.
    settle();
    counter->countInc(1);
    settle();
    EXPECT_NE(far.replica()->count(), counter->count());
    // The replica is marked stale when the original's end suspends the log, but not when its own
    // end asked for it.
    EXPECT_EQ(far.replicas->entry("Fabric1")->state(),
              asker == origin ? State::stale : State::current);

    auto const last = counter->count();
    asker->syncModeIs(Adapter::SyncMode::continuous);
    settle();
    EXPECT_EQ(far.replica()->count(), last);
    // Resuming from the replica's side must fetch the newer count, not push its old one back.
    EXPECT_EQ(counter->count(), last);
    EXPECT_EQ(far.replicas->entry("Fabric1")->state(), State::current);
  }
}

TEST_F(AttributeLogRoundTrip, ABadAnnouncementBuildsNothingAndTheRecordsAfterItAreStillFound) {
  near.attach(counter, 0, 7)->doSerializeOrphan();
  auto const orphan = near.out->take();
  // Writes an announcement whose type is given and whose constructor arguments are empty. The
  // three below fail for different reasons: an unknown type, a type that cannot be built, and a
  // right type without its 4-byte name length.
  auto const announceAs = [&](Vek::String8 const& type) {
    near.out->nextHeaderIs({.entityId = {1}, .attributeId = 136, .variableLength = true});
    *near.out << Out::TransactToken::begin;
    near.out->currentPayloadSectionIs(Vek::NboAttrLog::PayloadSection::type);
    *near.out << type;
    near.out->currentPayloadSectionIs(Vek::NboAttrLog::PayloadSection::constructorArguments);
    *near.out << Out::TransactToken::end;
  };
  announceAs("Nobody::Knows");
  announceAs("Vek::Entity");
  announceAs("Bayward::HardResetCount");
  // This record is for id 7, which the far end does not know yet. It is skipped without an error
  // and not kept for later, so the replica starts at 0.
  counter->countIs(1);
  settle();
  EXPECT_FALSE(far.replica());

  far.demuxer->receive(orphan);
  auto const replica = far.replica();
  ASSERT_TRUE(replica);
  EXPECT_EQ(replica->count(), 0u);
  // The second announcement of id 7 is refused, and the replica already there stays and keeps
  // following.
  far.demuxer->receive(orphan);
  counter->countIs(2);
  settle();
  EXPECT_EQ(far.replica(), replica);
  EXPECT_EQ(replica->count(), 2u);
  EXPECT_THAT(std::exchange(errors, {}),
              ElementsAre(HasSubstr("unknown type 'Nobody::Knows'"), HasSubstr("Entity"),
                          HasSubstr("4 bytes wanted, 0 left"), HasSubstr("entity id 7 is in use")));
}

TEST_F(AttributeLogRoundTrip, NewIdsAvoidThoseThatThePeerHasAnnounced) {
  near.attach(counter, 0, 7);
  auto const ahead = near.attach(Vek::make<Counter>("Fabric2"));
  // Rebuilding it uses up the next id, so this is the one that the counter's replica would get.
  near.demuxer->reactorIs({ahead->entityId().value + 4}, ahead);
  ahead->doSerializeOrphan();
  counter->countIs(1);
  publish();

  // An announcement whose id is in use is refused, so a clash would show as a missing replica.
  EXPECT_TRUE(far.replica("Fabric2"));
  expectMirrored(counter, far);
}

TEST_F(AttributeLogRoundTrip, TheFarEndAlwaysEndsUpWithTheLastValue) {
  for (unsigned seed = 0; seed < 60 && !HasFailure(); ++seed) {
    SCOPED_TRACE(seed);
    random.seed(seed);
    LogEnd const from(seed % 2 ? Vek::make<Out>("to")
                               : Vek::Ptr<Out>(Vek::make<SmallRecords>("to")));
    LogEnd const to("from");
    std::vector<Vek::Ptr<Adapter>> adapters;
    // A replica starts with an empty serial number, so that value is allowed before any is set.
    std::set<Vek::String8> everSet = {""};
    for (auto const* name : {"Fabric1", "Fabric2", "Fabric3"}) {
      adapters.push_back(from.attach(Vek::make<Counter>(name), below(3) ? 0u : Adapter::batched));
      adapters.back()->vekInstantiateSerialize();
    }

    for (auto steps = below(150); steps > 0; --steps) {
      auto const& adapter = adapters[below(adapters.size())];
      auto const original = adapter->notifier();
      switch (below(12)) {
        case 0:
        case 1: {
          auto const size = below(2) ? below(3) : below(100000);
          original->serialNumIs(std::string(size, static_cast<char>('a' + below(26))));
          everSet.insert(original->serialNum());
          break;
        }
        case 2: original->countIs(random()); break;
        case 3: original->countInc(1); break;
        case 4: from.out->readyIs(below(3) != 0); break;
        case 5: adapter->bitIs(Adapter::muted, below(3) == 0); break;
        case 6:
          if (below(4) == 0) adapter->doRemountSelf();
          break;
        case 7:
        case 8: loop.step(0); break;
        // The cut may fall anywhere, even inside a header. Half the time it takes fewer than 50
        // bytes, so records arrive in fragments.
        default: to.demuxer->receive(from.out->take(below(2) ? below(50) : below(Out::capacity)));
      }
      if (auto const replica = to.replica(original->name())) {
        // In mid-transfer the replica may lag behind but must hold some complete earlier value,
        // not a mixture of two texts.
        ASSERT_TRUE(everSet.contains(replica->serialNum()));
      }
    }

    ASSERT_THAT(drained(to), IsEmpty());
    // Everything that holds values back has to be lifted before settling; otherwise the ends could
    // rightly differ.
    from.out->readyIs(true);
    for (auto const& adapter : adapters) adapter->bitIs(Adapter::muted, false);
    settle(from, to);
    for (auto const& adapter : adapters) expectMirrored(adapter->notifier(), to);
    EXPECT_NO_THROW(to.demuxer->receiveEnd());
  }
}

// A log with every kind of record, in which the only whole serial number is `serial`.
class AttributeLogFuzz : public AttributeLogRoundTrip {
 protected:
  AttributeLogFuzz() {
    LogEnd const from(Vek::make<SmallRecords>("to"));
    auto const adapter = from.attach(counter);
    adapter->doSerializeOrphan();
    counter->serialNumIs(longText(400, "x"));
    counter->serialNumIs(serial);
    counter->countIs(3);
    // The abort and the rest of the new text wait for the loop, so it must run before the log is
    // suspended. The second step then sends the sync mode.
    loop.step(0);
    adapter->syncModeIs(Adapter::SyncMode::suspended);
    loop.step(0);
    bytes = from.out->take();
  }

  // Returns the error that ended the log, if any. Any other kind of exception fails the test.
  std::string feed(LogEnd const& end, std::string_view rest) {
    try {
      while (!rest.empty()) {
        // At least one byte is cut off each time, which makes the loop end.
        auto const cut = rest.substr(0, 1 + below(200));
        rest.remove_prefix(cut.size());
        end.demuxer->receive(cut);
      }
      end.demuxer->receiveEnd();
    } catch (Vek::RangeException const& error) {
      return error.what();
    }
    return "";
  }

  Vek::String8 serial = longText(300);
  std::string bytes;
};

TEST_F(AttributeLogFuzz, ALogThatIsCutShortSaysSoAndAppliesNoHalfValue) {
  std::size_t cleanEnds = 0;
  for (std::size_t size = 0; size <= bytes.size(); ++size) {
    LogEnd const end("from");
    auto const error = feed(end, bytes.substr(0, size));
    cleanEnds += error.empty();
    ASSERT_THAT(error, AnyOf("", HasSubstr("truncated"))) << size;
    if (auto const replica = end.replica()) {
      ASSERT_THAT(replica->serialNum().str(), AnyOf("", serial.str())) << size;
      ASSERT_THAT(replica->count(), AnyOf(0u, 3u)) << size;
    }
  }
  // Before anything, and after the orphan, the abort, the last piece and the sync mode.
  EXPECT_EQ(cleanEnds, 5u);
}

TEST_F(AttributeLogFuzz, DamagedBytesGiveOnlyFrameworkErrors) {
  auto const frameworkError =
      AnyOf(HasSubstr("attribute log: "), HasSubstr("SyncMode"), HasSubstr("AttrTransactionType"));
  for (unsigned seed = 0; seed < 3000; ++seed) {
    random.seed(seed);
    auto damaged = bytes;
    for (auto faults = 1 + below(3); faults > 0; --faults) {
      // The damaged log cannot become empty here: three faults erase at most 180 bytes, and the
      // serial number alone has 300.
      auto const at = below(damaged.size());
      std::string noise(1 + below(60), '\0');
      for (auto& byte : noise) byte = static_cast<char>(random());
      switch (below(5)) {
        case 0: damaged[at] ^= static_cast<char>(1 << below(8)); break;
        // Where this hits a length or a size, it claims 4294967295 bytes.
        case 1: damaged.replace(at, 4, "\xff\xff\xff\xff"); break;
        case 2: damaged.erase(at, noise.size()); break;
        case 3: damaged.insert(at, noise); break;
        default: damaged.replace(at, noise.size(), noise);
      }
    }

    LogEnd const end("from");
    ASSERT_THAT(feed(end, damaged), AnyOf("", frameworkError)) << seed;
    // Errors that end the log come back from feed; those after which reading goes on are collected
    // here, and emptied for the next seed.
    ASSERT_THAT(std::exchange(errors, {}), testing::Each(frameworkError)) << seed;
    if (auto const replica = end.replica()) {
      // Damage may change characters inside the text, so only its size is checked: nothing yet, or
      // all 300, but no part of it.
      ASSERT_THAT(replica->serialNum().size(), AnyOf(0u, serial.size())) << seed;
    }
  }
}

}  // namespace
}  // namespace Testing
