// What a hard-reset count's stream adapter writes, and how it is attached, found and removed.
#include "attrlog/AttributeLogTest.h"

namespace Testing {
namespace {

using namespace std::string_literals;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

using AttributeLogOutgoing = AttributeLogTest;
using AttributeLogAttachment = AttributeLogTest;

// A record here is a header of 22 bytes, a begin token \1, the payload and an end token \3. The
// header starts with the 8-byte entity id and the 4-byte attribute id: \1\3 is 0x103 = 259, the
// count, and \1\2 is 0x102 = 258, the serial number.
TEST_F(AttributeLogOutgoing, EachRecordHasItsExactBytes) {
  auto const adapter = near.attach(counter, 0, 7);
  auto const id = "\0\0\0\0\0\0\0\7"s;
  // A text's header has the flag \1 and a zero length where the count's has \0 and 4, because a
  // text's length comes after the begin token. For "SN" that is 0x0a: 4 bytes of total size, 4 of
  // position and 2 characters.
  auto const variableLength =
      "\1"
      "\0\0\0\0"
      "\0\0\0\0"
      "\0"s;

  counter->countIs(0x01020304);
  EXPECT_EQ(near.out->take(), id + "\0\0\1\3"
                                   "\0"
                                   "\0\0\0\4"
                                   "\0\0\0\0"
                                   "\0"
                                   "\1"
                                   "\1\2\3\4"
                                   "\3"s);
  counter->serialNumIs("SN");
  EXPECT_EQ(near.out->take(), id + "\0\0\1\2"s + variableLength +
                                  "\1"
                                  "\0\0\0\x0a"
                                  "\0\0\0\2"
                                  "\0\0\0\0"
                                  "SN"
                                  "\3"s);
  adapter->doSerializeOrphan();
  // The announcement is addressed to id 1 and carries the counter's own id 7 in its payload. 0x31
  // = 49 is 1 + 4 + 23 for the type, 1 + 4 + 7 for the name and 1 + 8 for the id. "\x17" has to
  // stay a literal of its own: the B of "Bayward" is a hex digit and would be read into the
  // escape.
  EXPECT_EQ(near.out->take(),
            "\0\0\0\0\0\0\0\1"
            "\0\0\0\x88"s +
                variableLength +
                "\1"
                "\0\0\0\x31"s +
                "\1"
                "\0\0\0\x17"
                "Bayward::HardResetCount"s +
                "\3"
                "\0\0\0\7"
                "Fabric1"s +
                "\4" + id + "\3");
  // Both counters follow the two changes of attributes; the announcement adds to neither.
  EXPECT_EQ(counter->streamCounter(), 2u);
  EXPECT_EQ(counter->version(), 2u);
}

TEST_F(AttributeLogOutgoing, TheStateWordDecidesWhatAChangeWrites) {
  struct Case {
    Options set, cleared;
    Records atOnce, later;
    bool stillApplying = false;
  };
  // Read each row against the three changes below. With 0x10 the first change is skipped and the
  // rest are written, but with 0x2000 as well the mark outlasts all three. With 0x08000000 nothing
  // goes at once, and the later flow-out sends current values in order of attribute id, so "count
  // 1" is lost and the serial number comes first. 0x4 writes as usual only because
  // convertibleToWritable goes with it; the next test shows 0x4 alone.
  Case const cases[] = {
      {0, 0, {"count 1", "serial SN", "count 2"}, {}},
      {0, 0x04000000, {}, {}},
      {0x20, 0, {}, {}},
      {0x100, 0, {}, {}},
      {0x10, 0, {"serial SN", "count 2"}, {}},
      {0x10 | 0x20, 0, {}, {}},
      {0x10 | 0x2000, 0, {}, {}, true},
      {0x08000000, 0, {}, {"serial SN", "count 2"}},
      {0x4 | Adapter::convertibleToWritable, 0, {"count 1", "serial SN", "count 2"}, {}},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(Vek::format("set %#x, cleared %#x", c.set, c.cleared));
    counter = Vek::make<Counter>("Fabric1");
    auto const adapter = near.attach(counter, c.set);
    adapter->bitIs(static_cast<Adapter::StateBit>(c.cleared), false);
    counter->countInc(1);
    counter->serialNumIs("SN");
    counter->countIs(2);
    EXPECT_EQ(written(near), c.atOnce);
    EXPECT_EQ(drained(near), c.later);
    EXPECT_EQ(adapter->has(Adapter::applyingReceivedValue), c.stillApplying);
  }
}

TEST_F(AttributeLogOutgoing, AChangeOfAReadOnlyEntityIsReportedAndNotWritten) {
  auto const adapter = near.attach(counter, 0x4);
  counter->serialNumIs("SN");
  counter->countIs(1);
  EXPECT_THAT(drained(near), IsEmpty());
  // Taking the errors out leaves the list empty, so the check after the remount sees only what the
  // remount reports.
  EXPECT_THAT(std::exchange(errors, {}),
              ElementsAre(testing::ContainsRegex("attribute 258 .*read-only entity 'Fabric1'"),
                          testing::ContainsRegex("attribute 259 .*read-only entity 'Fabric1'")));

  adapter->doRemountSelf();
  EXPECT_THAT(drained(near), IsEmpty());
  // A whole flow-out that meets a read-only entity is given up with one error, not one per
  // attribute, and must leave neither a flow-out nor the handlingFlowOut mark behind.
  EXPECT_THAT(std::exchange(errors, {}), ElementsAre(HasSubstr("gave up sending 'Fabric1'")));
  EXPECT_FALSE(adapter->flowOut() || adapter->has(Adapter::handlingFlowOut));
}

TEST_F(AttributeLogOutgoing, ALongTextIsParkedAndGoesOnAsRoomComesFree) {
  auto const adapter = near.attach(counter);
  counter->serialNumIs(longText(100000));
  auto const flow = adapter->flowOut();
  ASSERT_TRUE(flow && flow->valueIter());
  // Both sides are char pointers, so this compares addresses: the parked transfer shares the
  // attribute's storage instead of copying 100000 characters.
  EXPECT_EQ(flow->valueIter()->text().c_str(), counter->serialNum().c_str());
  EXPECT_EQ(flow->attrId(), 258);
  // Attribute n has bit n - 257 in the dirty set: 258 is 0x2 and 259 is 0x4.
  EXPECT_EQ(flow->vekDirtyBitSet0().value(), 0x2u);
  EXPECT_EQ(flow->outstandingKeys(), 1u);

  // Getting back the id that was passed in means that this attribute is unfinished. A piece is
  // 32732 characters, which with 36 bytes of framing makes a record of 32768, and two of those
  // fill the output.
  EXPECT_EQ(adapter->handleAttrFlowOut(258), 258);
  // The output is full, so the count joins the flow-out and follows the text.
  counter->countIs(3);
  EXPECT_THAT(written(near),
              ElementsAre("serial 0..32732 of 100000", "serial 32732..65464 of 100000"));
  EXPECT_THAT(drained(near), ElementsAre("serial 65464..98196 of 100000",
                                         "serial 98196..100000 of 100000", "count 3"));
  EXPECT_FALSE(adapter->flowOut());
  EXPECT_EQ(counter->streamCounter(), 2u);
}

TEST_F(AttributeLogOutgoing, ATextBeginsAtOnceOnlyWithThreeQuartersOfTheBufferFree) {
  // A text's record without its characters: 22 bytes of header, two tokens, a 4-byte length, and 4
  // bytes each for size and position.
  constexpr std::size_t overhead = 36;
  for (std::size_t const free : {0xC000, 0xBFFF}) {
    counter = Vek::make<Counter>("Fabric1");
    near.attach(counter);
    // The filler's framing is taken off its length so that its record leaves exactly `free` bytes.
    // 0xC000 is three quarters of 0x10000; one byte less and the next text has to wait, even an
    // empty one.
    counter->serialNumIs(longText(Out::capacity - free - overhead));
    ASSERT_EQ(near.out->freeSpace(), free);
    counter->serialNumIs("");
    EXPECT_EQ(near.out->freeSpace(), free == 0xC000 ? free - overhead : free);
    EXPECT_EQ(drained(near).back(), "serial ");
  }
}

TEST_F(AttributeLogOutgoing, AChangeInMidTransferAbortsIt) {
  near.attach(counter);
  counter->serialNumIs(longText(40000));
  // One piece of the old text is out already, so the rest must not follow and the receiver has to
  // be told to discard what it holds: that is the marker for 258. The count is not part of the
  // broken transfer and goes ahead of it. "second" is replaced before its turn comes.
  counter->serialNumIs("second");
  counter->countIs(1);
  counter->serialNumIs("third");
  EXPECT_THAT(drained(near), ElementsAre("serial 0..32732 of 40000", "count 1", "marker 1 for 258",
                                         "serial third"));

  // With the output not ready no piece has gone out, so replacing the text needs no marker.
  near.out->readyIs(false);
  counter->serialNumIs("never begun");
  counter->serialNumIs("last");
  near.out->readyIs(true);
  EXPECT_THAT(drained(near), ElementsAre("serial last"));
}

TEST_F(AttributeLogOutgoing, AResynchronisationSendsAbortsThenTheBaseThenBothAttributes) {
  auto const adapter = near.attach(counter);
  counter->serialNumIs(longText(40000));
  written(near);
  adapter->vekInstantiateSerialize();
  // The count changes while a flow-out is pending that will reach it anyway, and the remount comes
  // on top of one already under way. Neither may add a record: the marker, the orphan and each
  // attribute appear once.
  counter->countIs(2);
  adapter->doRemountSelf();
  EXPECT_THAT(drained(near), ElementsAre("marker 1 for 258", "orphan", "serial 0..32732 of 40000",
                                         "serial 32732..40000 of 40000", "count 2"));
}

TEST_F(AttributeLogOutgoing, AFlowOutCoversTheAttributesFromItsStartOn) {
  struct Case {
    Vek::AttributeId start;
    std::uint32_t dirty;
    Records records;
  };
  // The last row's start is far beyond the 32 bits of the dirty set. It has to give an empty set,
  // not a shift by that distance.
  Case const cases[] = {{0, 0x6, {"serial ", "count 0"}},
                        {258, 0x6, {"serial ", "count 0"}},
                        {259, 0x4, {"count 0"}},
                        {260, 0, {}},
                        {0x7fffffff, 0, {}}};
  auto const adapter = near.attach(counter);
  EXPECT_EQ(adapter->handleAttrFlowOut(0), 0);
  for (auto const& c : cases) {
    near.demuxer->createFlowOut(adapter, {}, false, c.start);
    EXPECT_EQ(adapter->flowOut()->vekDirtyBitSet0().value(), c.dirty);
    EXPECT_EQ(adapter->flowOut()->hasDirtyAttributes(), c.dirty != 0);
    // 260 is past the last attribute, so there is nothing to resume and the answer is 0, the same
    // as without a flow-out.
    EXPECT_EQ(adapter->handleAttrFlowOut(260), 0);
    EXPECT_THAT(written(near), IsEmpty());
    EXPECT_EQ(drained(near), c.records);
  }
}

TEST_F(AttributeLogOutgoing, AFlowOutWithoutRoomSaysWhereToResume) {
  auto const adapter = near.attach(counter);
  near.out->readyIs(false);
  adapter->vekInstantiateSerialize();
  auto const flow = adapter->flowOut();
  // A full flow-out starts with the announcement, attribute 136, so that is where it has to
  // resume. The later calls give back their own ids.
  EXPECT_EQ(adapter->handleAttrFlowOut(0), 136);
  EXPECT_EQ(adapter->handleAttrFlowOut(258), 258);
  EXPECT_EQ(adapter->handleAttrFlowOut(259), 259);
  EXPECT_EQ(flow->vekDataBits(), 0x10u);

  adapter->freeResyncState(flow);
  EXPECT_TRUE(flow->valueIter()) << "the flow-out is at the count";
  // With the iterator at its end the text counts as sent: 258 loses its bit 0x2, and the call
  // moves on to the count, which finds no room and is named as the place to resume.
  flow->valueIterIs(Vek::String8("all sent").iteratorEnd());
  EXPECT_EQ(adapter->handleAttrFlowOut(258), 259);
  EXPECT_EQ(flow->vekDirtyBitSet0().value(), 0x4u);
  EXPECT_THAT(written(near), IsEmpty());
}

TEST_F(AttributeLogOutgoing, WithoutADemultiplexerWhatDoesNotFitIsDropped) {
  auto const out = Vek::make<Out>("file", Out::Direction::oneWay);
  auto const adapter = Vek::dynamicCast<Adapter>(counter->vekNboAttrLogSaIs(0, 0, out, nullptr));
  out->readyIs(false);
  counter->countIs(1);
  EXPECT_FALSE(adapter->vekHandleSerialNumSerialize());
  out->readyIs(true);
  // There is no input to read from, and the count must stay 1. The notifications then write
  // current values on request, with nothing for 260; the count that was dropped earlier appears
  // only because it is asked for again.
  adapter->handleAttrDeserialization(259, {}, 4, nullptr);
  for (auto const id : {258, 259, 260}) adapter->doNotification(id, nullptr);
  EXPECT_THAT(spell(out->take()), ElementsAre("serial ", "count 1"));
  // Attached with number 0 and without a demultiplexer, the adapter is not found by its output, so
  // there is nothing to remove.
  EXPECT_FALSE(counter->vekNboAttrLogSaDel(out));
}

TEST_F(AttributeLogOutgoing, TheAdapterHearsBeforeOlderWatchersAndOnlyWhileSwitchedOn) {
  Records beforeTheWatcher;
  // The watcher is registered first and takes what has been written by the time it is told. A
  // record in its hands proves that the adapter, attached later, was told earlier.
  auto const older =
      Vek::make<Vek::Observer>(counter, [&](auto) { beforeTheWatcher = written(near); });
  auto const adapter = near.attach(counter);
  counter->countIs(1);
  EXPECT_THAT(beforeTheWatcher, ElementsAre("count 1"));

  adapter->hasNotificationActiveIs(false);
  counter->countIs(2);
  EXPECT_THAT(beforeTheWatcher, IsEmpty());
  adapter->hasNotificationActiveIs(true);
  // This silences the adapter although its notification is active again. Changes 2 and 3 are not
  // made up for when it returns.
  adapter->vekDoZombieReactors(true);
  counter->countIs(3);
  EXPECT_THAT(beforeTheWatcher, IsEmpty());
  adapter->vekDoZombieReactors(false);
  counter->countIs(4);
  EXPECT_THAT(beforeTheWatcher, ElementsAre("count 4"));
}

TEST_F(AttributeLogAttachment, AnOutputHasOneAdapterUntilItIsRemoved) {
  EXPECT_EQ(
      errorOf<Vek::RangeException>([&] { counter->vekNboAttrLogSaIs(0, 0, nullptr, nullptr); }),
      "null ValidPtr");
  EXPECT_FALSE(counter->vekNboAttrLogSaDel(near.out));

  auto const adapter = counter->vekNboAttrLogSaIs(0x104, 0, near.out, near.replicas.get());
  auto const other = far.attach(counter);
  EXPECT_EQ(adapter->owner(), near.replicas);
  EXPECT_EQ(std::as_const(*counter).vekNboAttrLogSa(near.out), adapter);
  EXPECT_EQ(adapter->state(), 0x04100104u);
  // Attaching to the same output again gives the same adapter with new options: 0x104 is gone, and
  // of 0x01600008 only 0x8 is taken, while 0x04100000 stays.
  EXPECT_EQ(near.attach(counter, 0x01600008), adapter);
  EXPECT_EQ(adapter->state(), 0x04100008u);

  EXPECT_EQ(counter->vekNboAttrLogSaDel(near.out), adapter);
  EXPECT_FALSE(counter->vekNboAttrLogSa(near.out) || near.demuxer->reactor(adapter->entityId()));
  // A flow-out asked for after the removal must come to nothing, and the adapter on the other
  // output must not notice.
  near.demuxer->createFlowOut(adapter, {}, false, 0);
  counter->countIs(1);
  EXPECT_THAT(drained(near), IsEmpty());
  EXPECT_THAT(drained(far), ElementsAre("count 1"));
}

TEST_F(AttributeLogAttachment, OnlyACounterHasAnInterfaceAndOnlyThroughItsOwnAdapter) {
  EXPECT_TRUE(counter->vekHasAttrLogInterface());
  EXPECT_FALSE(near.replicas->vekHasAttrLogInterface());
  EXPECT_THROW(near.replicas->vekNboAttrLogSaIs(0, 0, near.out, nullptr), Vek::InternalException);

  using FlowOutPtr = Vek::Ptr<Vek::NboAttrLog::FlowOut>;
  // A registered watcher with the same output and the same id 7, but not of the counter's own
  // adapter type. Attaching must neither return it nor treat its id as taken.
  struct Foreign : Vek::Entity::VekNboAttrLogSa {
    explicit Foreign(Vek::Ptr<Out> const& out) : VekNboAttrLogSa(0, 7, out, nullptr) {}
    FlowOutPtr flowOutIs(Vek::Ptr<Out> const&, Vek::ConnectDesc const&, bool, int) override {
      return nullptr;
    }
    void freeResyncState(FlowOutPtr const&) override {}
    void doSerializeOrphan() override {}
    void handleAttrDeserialization(int, DeserializationOptions, std::uint32_t,
                                   Vek::Ptr<Vek::NboAttrLog::In> const&) override {}
    void doNotification(int, void*) override {}
  };
  auto const foreign = Vek::make<Foreign>(near.out);
  foreign->notifierIs(counter);
  foreign->isRegisteredNotifieeIs(true);
  auto const own = near.attach(counter, 0, 7);
  ASSERT_TRUE(own);
  EXPECT_EQ(near.demuxer->reactor({7}), own);
}

TEST_F(AttributeLogAttachment, AnIdThatIsTakenIsRefusedAndNothingStaysAttached) {
  auto const first = near.attach(Vek::make<Counter>("Fabric2"), 0, 7);
  // 1 is the id to which announcements are addressed, and 7 belongs to the first counter.
  for (auto const number : {1, 7}) {
    EXPECT_THROW(near.attach(counter, 0, number), Vek::NameInUseException);
  }
  EXPECT_EQ(near.demuxer->reactor({7}), first);
  // The test's own pointer is the one reference left, so the refused adapter holds nothing.
  EXPECT_EQ(counter->references(), 1u);
}

TEST_F(AttributeLogAttachment, AGlobalIdLeadsToASiblingThatIsSwitchedOff) {
  for (auto const number : {7, 8}) {
    counter = Vek::make<Counter>("Fabric1");
    auto const off = near.attach(counter, 0, number);
    off->hasNotificationActiveIs(false);
    far.attach(counter, 0, number);
    // The switched-off adapter is reached through the sibling on the far log that shares its
    // number. This works for 7, which passes as a global id, and not for 8.
    EXPECT_EQ(counter->vekNboAttrLogSa(near.out), number == 7 ? off : nullptr);
  }
}

TEST_F(AttributeLogAttachment, SiblingsAreFoundByTheirMessageChannel) {
  using Vek::MsgChannel::Constrainer::VekEntry;
  auto const ours = Vek::make<VekEntry>();
  auto const theirs = Vek::make<VekEntry>();
  struct Case {
    std::uint32_t number;
    bool marked;
    Vek::Ptr<VekEntry> askersEntry, entry;
    bool isSibling, answersWithoutOutput;
  };
  // With 7, an asker without an entry accepts any sibling, but one with an entry needs the same
  // entry. With 0 the entries must be equal, null included. Without the channel mark neither
  // lookup succeeds.
  Case const cases[] = {
      {7, true, nullptr, theirs, true, true},   {7, true, ours, ours, true, true},
      {7, true, ours, theirs, false, true},     {7, false, ours, ours, false, false},
      {8, true, ours, ours, false, true},       {0, true, nullptr, theirs, false, false},
      {0, true, nullptr, nullptr, true, false},
  };
  near.out->in()->hasChannelMarkIs(true);
  for (auto const& c : cases) {
    SCOPED_TRACE(&c - cases);
    counter = Vek::make<Counter>("Fabric1");
    LogEnd const end("other");
    end.out->in()->hasChannelMarkIs(c.marked);
    auto const other = end.attach(counter, 0, c.number);
    other->msgChannelEntryIs(c.entry);
    auto const asker = near.attach(counter);
    asker->msgChannelEntryIs(c.askersEntry);
    EXPECT_EQ(counter->vekNboAttrLogSaForMsgChannel(asker), c.isSibling ? other : nullptr);
    EXPECT_EQ(counter->vekNboAttrLogSa(nullptr), c.answersWithoutOutput ? other : nullptr);
  }
}

TEST_F(AttributeLogAttachment, EntityAdapterAndLogMayGoInAnyOrder) {
  for (Options const options : {0x0, 0x40}) {
    // The letters start in sorted order, so next_permutation runs through all 120 orders before it
    // reports false.
    std::string order = "adeno";
    do {
      SCOPED_TRACE(order);
      auto entity = Vek::make<Counter>("Fabric1");
      LogEnd end("far");
      auto adapter = end.attach(entity, options);
      auto nested = adapter->notifieeAdapter();
      Vek::BackPtr const entityLeft(entity.get());
      Vek::BackPtr const adapterLeft(adapter.get());
      // The text is too long for one record, so a transfer is still parked while its owners
      // disappear.
      entity->serialNumIs(longText(40000));

      for (auto const next : order) {
        if (next == 'a') adapter = nullptr;
        if (next == 'd') end.demuxer = nullptr;
        if (next == 'e') entity = nullptr;
        if (next == 'n') nested = nullptr;
        if (next == 'o') end.out = nullptr;
        // With 0x40 the adapter does not keep the entity alive: once the test lets go, the entity
        // is gone, and the adapter lives exactly as long as the test's own pointer to it.
        if (options != 0 && !entity) {
          ASSERT_FALSE(entityLeft.get() || adapterLeft.get() != adapter.get());
        }
        // Whatever is left gets used after every release, so a dangling pointer between the parts
        // would be touched here.
        if (entity) entity->countInc(1);
        if (adapter) adapter->doRemountSelf();
        if (end.out) end.out->take();
        loop.step(0);
      }
      ASSERT_FALSE(entityLeft.get() || adapterLeft.get());
    } while (std::ranges::next_permutation(order).found);
  }
}

}  // namespace
}  // namespace Testing
