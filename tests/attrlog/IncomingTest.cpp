// What becomes of the records that reach a hard-reset count's stream adapter.
#include "attrlog/AttributeLogTest.h"

namespace Testing {
namespace {

using namespace std::string_literals;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using ChannelEntry = Vek::MsgChannel::Constrainer::VekEntry;
using SyncMode = Adapter::SyncMode;

// The counter is attached at the near end, and the far end's records are made by hand.
class AttributeLogIncoming : public AttributeLogTest {
 protected:
  // The id under which the adapter is attached. Records made below carry it, and by it the demuxer
  // finds the adapter.
  static constexpr std::uint32_t number = 7;

  template <class... Values>
  void arrives(Vek::AttributeId id, Values... values) {
    // The far end serves just as a writer: its bytes are handed to the near demuxer at once,
    // without the loop.
    far.out->writeRecord({.entityId = {number}, .attributeId = id, .variableLength = true},
                         values...);
    near.demuxer->receive(far.out->take());
  }
  // Sends part of a serial number. length is that of the whole text, offset the place of these
  // characters in it, so (6, 2, "cd") covers 2 and 3 of six.
  void pieceArrives(std::uint32_t length, std::uint32_t offset, std::string const& characters) {
    far.out->nextHeaderIs({.entityId = {number}, .attributeId = 258, .variableLength = true});
    *far.out << Out::TransactToken::begin << length << offset;
    far.out->put(characters);
    *far.out << Out::TransactToken::end;
    near.demuxer->receive(far.out->take());
  }
  void markerArrives(Vek::AttributeId id, int type) {
    // type counts from the first marker value. In the tests below 0 opens a flow-in, and 1 and 2
    // close it.
    auto const marker = static_cast<std::uint8_t>(Vek::NboAttrLog::MsgHeader::firstMarker + type);
    far.out->writeRecord({.entityId = {number}, .attributeId = id, .marker = marker});
    near.demuxer->receive(far.out->take());
  }
  // 0 when there is no flow-in.
  Vek::AttributeId flowInAt() const {
    auto const flow = near.demuxer->flowIn({number});
    return flow ? flow->aid() : 0;
  }
  std::vector<std::string> takeErrors() { return std::exchange(errors, {}); }

  Vek::Ptr<Adapter> adapter = near.attach(counter, 0, number);
  std::vector<Vek::AttributeId> heard;
  Vek::Ptr<Vek::Observer> watcher =
      Vek::make<Vek::Observer>(counter, [this](auto id) { heard.push_back(id); });
};

TEST_F(AttributeLogIncoming, ATextIsAppliedOnceWhenItsLastPieceHasCome) {
  pieceArrives(6, 0, "ab");
  // A record for another attribute may come between two pieces and is applied at once, which is
  // why 259 is heard before 258.
  arrives(259, 7u);
  pieceArrives(6, 2, "cd");
  // An empty record amid the pieces neither clears the text nor ends the transfer. Once the
  // transfer is over, the same record does empty the serial number.
  arrives(258);
  EXPECT_EQ(counter->serialNum(), "");
  EXPECT_EQ(flowInAt(), 258);
  // The stream must not end while a text is incomplete, here with 4 of its 6 characters.
  EXPECT_EQ(errorOf<Vek::RangeException>([&] { near.demuxer->receiveEnd(); }),
            "attribute log: truncated value");

  pieceArrives(6, 4, "ef");
  EXPECT_EQ(counter->serialNum(), "abcdef");
  EXPECT_EQ(counter->count(), 7u);
  EXPECT_EQ(flowInAt(), 0);
  arrives(258);
  EXPECT_EQ(counter->serialNum(), "");
  EXPECT_THAT(heard, ElementsAre(259, 258, 258));
  // Received values must not be sent back to the peer they came from.
  EXPECT_THAT(drained(near), IsEmpty());
}

TEST_F(AttributeLogIncoming, AValueThatChangesNothingDoesNotSwallowTheNextLocalChange) {
  // The count is 0 already, so no notification follows. Whatever marks a value as received must be
  // cleared even so, or the next local change would be taken for one and not sent.
  arrives(259, 0u);
  counter->countIs(1);
  EXPECT_THAT(drained(near), ElementsAre("count 1"));
}

TEST_F(AttributeLogIncoming, ABadRecordIsReportedAndChangesNothing) {
  struct Case {
    std::function<void()> send;
    char const* error;
  };
  // The stray pieces are, in order: three characters for a length of 2, a start at offset 2, a gap
  // after 2 characters, and a length that differs from the one announced.
  Case const cases[] = {
      {[&] { arrives(259); }, "4 bytes wanted, 0 left"},
      {[&] { arrives(258, 5u); }, "4 bytes wanted, 0 left"},
      {[&] { pieceArrives(2, 0, "abc"); }, "stray piece"},
      {[&] { pieceArrives(4, 2, "cd"); }, "stray piece"},
      {[&] { pieceArrives(4, 0, "ab"), pieceArrives(4, 3, "d"); }, "stray piece"},
      {[&] { pieceArrives(0xffffffff, 0, "ab"), pieceArrives(4, 2, "cd"); }, "stray piece"},
      {[&] { arrives(135, 2u); }, "SyncMode"},
      {[&] { markerArrives(258, 3); }, "AttrTransactionType"},
  };
  // The difference of the two pointers is the index of the case, printed on failure.
  for (auto const& c : cases) {
    c.send();
    EXPECT_THAT(takeErrors(), ElementsAre(HasSubstr(c.error))) << &c - cases;
  }
  // An attribute that this adapter does not know must change nothing, as a newer peer may send
  // one.
  arrives(300, Vek::String8("of a newer peer"));
  EXPECT_THAT(heard, IsEmpty());

  // The bad records must leave no half-read state behind: a good text and a local change still go
  // through.
  pieceArrives(2, 0, "ok");
  EXPECT_EQ(counter->serialNum(), "ok");
  counter->countIs(1);
  EXPECT_THAT(drained(near), ElementsAre("count 1"));
}

TEST_F(AttributeLogIncoming, MarkersOpenAndCloseTheFlowIn) {
  struct Step {
    Vek::AttributeId id;
    int type;
    Vek::AttributeId flowInAfter;
  };
  // While 258 is open, markers for 259 neither replace nor close it. Closing takes a marker with
  // the attribute's own id, as the later steps show with the two exchanged.
  Step const steps[] = {{258, 1, 0},   {258, 0, 258}, {259, 0, 258}, {259, 2, 258},
                        {258, 0, 258}, {258, 2, 0},   {259, 0, 259}, {258, 1, 259},
                        {259, 2, 0},   {259, 0, 259}, {259, 1, 0}};
  for (auto const& step : steps) {
    markerArrives(step.id, step.type);
    EXPECT_EQ(flowInAt(), step.flowInAfter) << &step - steps;
  }
  for (auto const closing : {1, 2}) {
    // A first piece opens the flow-in without a marker. Either closing marker then drops the
    // incomplete text, and nobody hears of it.
    pieceArrives(4, 0, "ab");
    markerArrives(258, closing);
    EXPECT_EQ(flowInAt(), 0);
  }
  EXPECT_THAT(heard, IsEmpty());

  markerArrives(259, 0);
  // A flow-in that was opened by a marker for 259 gives way to a piece for 258, which then
  // completes as usual.
  pieceArrives(4, 0, "ab");
  EXPECT_EQ(flowInAt(), 258);
  pieceArrives(4, 2, "cd");
  EXPECT_EQ(counter->serialNum(), "abcd");

  // An adapter that ignores changes opens no flow-in at all.
  adapter->bitIs(Adapter::ignoringChanges, true);
  markerArrives(258, 0);
  EXPECT_EQ(flowInAt(), 0);
}

TEST_F(AttributeLogIncoming, AReadOnlyProxyRefusesValuesUnlessItCanBeMadeWritable) {
  auto const dir = Vek::make<Vek::Dir>("resets");
  dir->entityIs(counter);
  adapter->optionsIs(0x8);
  EXPECT_EQ(errorOf<Vek::InternalException>(
                [&] { adapter->handleAttrDeserialization(259, {}, 4, nullptr); }),
            "write-update from readonly proxy: resets/Fabric1 peerName: far");
  // The flag must be down again after the exception, or later changes would pass for received
  // ones.
  EXPECT_FALSE(adapter->has(Adapter::applyingReceivedValue));
  pieceArrives(2, 0, "no");
  arrives(135, 0u);
  // One error for two records: the text is refused, but the sync mode is no value and passes.
  EXPECT_THAT(takeErrors(), ElementsAre(HasSubstr("readonly proxy")));
  EXPECT_THAT(heard, IsEmpty());

  adapter->optionsIs(0x8 | Adapter::convertibleToWritable);
  arrives(259, 2u);
  EXPECT_EQ(counter->count(), 2u);
}

TEST_F(AttributeLogIncoming, ASecondValueWhileOneIsBeingAppliedIsAnError) {
  struct Intruder : Vek::Observer {
    Intruder(Vek::Ptr<Counter> const& counter, std::function<void(Vek::AttributeId)> callback)
        : Observer(nullptr, std::move(callback)) {
      // Registers from this constructor's body. While the base is being constructed, a virtual
      // call would not reach the hearsFirst below.
      Observer::notifierIs(counter);
    }
    bool hearsFirst() const override { return true; }
  };
  std::string error;
  auto const intruder = Vek::make<Intruder>(counter, [&](auto) {
    // Runs while the 7 is still being applied, and tries to apply a second value through the same
    // adapter.
    error = errorOf<Vek::InternalException>(
        [&] { adapter->handleAttrDeserialization(258, {}, 0, nullptr); });
  });
  arrives(259, 7u);
  EXPECT_EQ(error, "entity reactor is already active");
  // The refused attempt must not harm the first value, which is heard once and not echoed.
  EXPECT_THAT(heard, ElementsAre(259));
  EXPECT_THAT(drained(near), IsEmpty());
}

TEST_F(AttributeLogIncoming, AnAuthoritativeEndAnswersWithItsOwnValues) {
  counter->serialNumIs("ours");
  // Empties the buffer of the local change, so what is drained later is the answer alone.
  written(near);
  adapter->optionsIs(Adapter::authoritative);
  pieceArrives(6, 0, "theirs");
  arrives(259, 7u);
  // Both values from the peer are dropped, and the present ones go out in their place. The one
  // change heard is the local one above.
  EXPECT_THAT(drained(near), ElementsAre("serial ours", "count 0"));
  EXPECT_THAT(heard, ElementsAre(258));
}

TEST_F(AttributeLogIncoming, AWatchersCorrectionOfAReceivedValueReachesThePeer) {
  // For 7 this sets 3 from within the notification. That second change notifies again, but min(3,
  // 3) changes nothing, so it ends there.
  auto const limiter = Vek::make<Vek::Observer>(
      counter, [&](auto) { counter->countIs(std::min(counter->count(), 3u)); });
  arrives(259, 7u);
  // Nothing is written at once; the correction goes out with the next flow-out.
  EXPECT_THAT(written(near), IsEmpty());
  EXPECT_THAT(drained(near), ElementsAre("count 3"));

  // With the output blocked, a local text is already waiting when the next value comes. Both must
  // go out afterwards, with the corrected 3 and not the received 8.
  near.out->readyIs(false);
  counter->serialNumIs("waiting");
  arrives(259, 8u);
  near.out->readyIs(true);
  EXPECT_THAT(drained(near), ElementsAre("serial waiting", "count 3"));
}

TEST_F(AttributeLogIncoming, AReceivedTextEndsTheTransferOfTheOneThatItReplaces) {
  // Too long to go out at once, so taking what is written leaves the rest still to be sent.
  counter->serialNumIs(longText(40000));
  written(near);
  pieceArrives(3, 0, "new");
  // The marker tells the peer to drop the part that it has. The new text follows, although it came
  // from there.
  EXPECT_THAT(drained(near), ElementsAre("marker 1 for 258", "serial new"));
}

TEST_F(AttributeLogIncoming, AWatcherMayFeedTheLogOrEndItInMidRecord) {
  // The count's record feeds the last piece in while it is itself being handled. That completes
  // the text, and its notification then drops the demuxer, with both calls still on the stack.
  auto const meddler = Vek::make<Vek::Observer>(counter, [&](auto id) {
    if (id == 258) near.demuxer = nullptr;
    if (id == 259) pieceArrives(4, 2, "cd");
  });
  // The fixture's own reference must go, or the adapter would outlive the demuxer and the last
  // check would fail.
  adapter = nullptr;
  pieceArrives(4, 0, "ab");
  arrives(259, 1u);
  EXPECT_EQ(counter->serialNum(), "abcd");
  EXPECT_FALSE(counter->vekNboAttrLogSa(near.out));
}

TEST_F(AttributeLogIncoming, AnAdapterWithoutAnEntityAppliesAndWritesNothing) {
  adapter->notifierIs(nullptr);
  arrives(259, 1u);
  pieceArrives(2, 0, "ab");
  // With no entity there is nothing to announce, so even a remount must write nothing.
  adapter->doRemountSelf();
  EXPECT_THAT(drained(near), IsEmpty());
  arrives(135, 1u);
  EXPECT_THAT(heard, IsEmpty());
}

TEST_F(AttributeLogIncoming, ASyncModeReachesTheEntitysAdaptersUnderTheSameGlobalId) {
  LogEnd const second("second"), third("third");
  // Three neighbours that each differ in one way: another stream with the same entity and number,
  // the same entity under number 0, and another entity under the same number.
  auto const sibling = second.attach(counter, 0, number);
  auto const underAnotherId = third.attach(counter);
  auto const ofAnotherEntity = third.attach(Vek::make<Counter>("Fabric2"), 0, number);
  adapter->msgChannelEntryIs(Vek::make<ChannelEntry>());
  near.replicas->entityIs(counter);

  // An empty text changes nothing in the counter, and the channel entry reads 1 after it. The sync
  // record then takes it to 3.
  arrives(258);
  EXPECT_EQ(adapter->msgChannelEntry()->mode(), ChannelEntry::Mode{1});
  arrives(135, 1u);
  EXPECT_EQ(adapter->msgChannelEntry()->mode(), ChannelEntry::Mode{3});
  EXPECT_EQ(near.replicas->entry("Fabric1")->state(), Vek::Dir::Entry::State{3});
  for (auto const& each : {adapter, sibling, underAnotherId, ofAnotherEntity}) {
    // Holds for the adapter and its sibling and for neither of the others: entity and number must
    // both match.
    EXPECT_EQ(each->syncMode() == SyncMode::suspended, each == adapter || each == sibling);
    EXPECT_FALSE(each->has(Adapter::ignoringChanges));
  }
  EXPECT_THAT(drained(near), IsEmpty());
  EXPECT_THAT(drained(second), IsEmpty());

  auto const local = near.attach(Vek::make<Counter>("Fabric3"), 0, 8);
  // A mode that is set at one end stays there. After both ends have settled, the near adapter with
  // the same number is still continuous.
  far.attach(Vek::make<Counter>("Fabric3"), 0, 8)->syncModeIs(SyncMode::suspended);
  settle();
  EXPECT_EQ(local->syncMode(), SyncMode::continuous);
}

}  // namespace
}  // namespace Testing
