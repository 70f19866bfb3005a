// The attribute log's bytes: how records are framed, and what an input makes of bad ones.
#include "platform/vek/attrlog/Demuxer.h"
#include "support/PlatformTest.h"

namespace Testing {
namespace {

using namespace std::string_literals;
using namespace Vek::NboAttrLog;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

class AttributeLogRecords : public PlatformTest {
 protected:
  // Taking the bytes at once empties the output, so each helper returns exactly one record.
  std::string numberRecord(std::uint32_t number) {
    out->writeRecord({.entityId = {0x0102030405060708}, .attributeId = 259, .fixedLength = 4},
                     number);
    return out->take();
  }
  std::string textRecord(Vek::String8 const& text) {
    out->writeRecord({.entityId = {3}, .attributeId = 258, .variableLength = true}, text);
    return out->take();
  }
  // The callback reads one value from each record, and the header decides whether that is a text
  // or a 32-bit number.
  void receive(std::string const& bytes) {
    in->receive(bytes, [&](MsgHeader const& header, std::uint32_t) {
      if (!header.variableLength) return values.push_back(std::to_string(in->nextU32()));
      values.push_back(in->nextString().str());
    });
  }

  Vek::Ptr<Out> out = Vek::make<Out>("peer");
  Vek::Ptr<In> in = Vek::make<In>();
  std::vector<std::string> values;
};

TEST_F(AttributeLogRecords, NumbersAreInNetworkByteOrder) {
  // The parts are the 8-byte entity id, the attribute id (259 = 1 * 256 + 3, hence \1\3), a flag,
  // the length 4, four more bytes and another flag: 22 bytes. The s suffix keeps the zeros, at the
  // first of which a plain literal would end.
  auto const header =
      "\1\2\3\4\5\6\7\x08"
      "\0\0\1\3"
      "\0"
      "\0\0\0\4"
      "\0\0\0\0"
      "\0"s;
  EXPECT_EQ(numberRecord(0xa1b2c3d4), header + "\1\xa1\xb2\xc3\xd4\3");
}

TEST_F(AttributeLogRecords, BytesMayBeCutAnywhere) {
  auto const bytes = textRecord("a\0b"s) + numberRecord(0xffffffff) + textRecord("");
  // From single bytes up to everything in one piece, so that cuts fall inside headers, lengths and
  // texts.
  for (std::size_t size = 1; size <= bytes.size(); ++size) {
    values.clear();
    for (std::size_t at = 0; at < bytes.size(); at += size) receive(bytes.substr(at, size));
    EXPECT_THAT(values, ElementsAre("a\0b"s, "4294967295", "")) << size;
  }
}

TEST_F(AttributeLogRecords, BadFramingEndsTheLog) {
  // The 22 bytes of the header come before it. A number's four bytes follow the token, so its
  // closing token is at + 5; byte 13 is the highest of the header's length, which 0xff makes
  // enormous.
  constexpr std::size_t openingToken = 22;
  struct Case {
    std::string record;
    std::size_t damagedByte;
    char const* error;
  };
  Case const cases[] = {
      {numberRecord(7), openingToken, "attribute log: no opening token"},
      {numberRecord(7), openingToken + 5, "attribute log: no closing token"},
      {numberRecord(7), 13, "attribute log: oversized record"},
      {textRecord("text"), openingToken + 1, "attribute log: oversized record"},
  };
  // Copies each case, so the record can be damaged although the cases are const.
  for (auto [record, damagedByte, error] : cases) {
    in = Vek::make<In>();
    values.clear();
    record[damagedByte] = '\xff';
    // The second input is a good record, yet it meets the same error: after bad framing nothing
    // more is read. The record ahead of the bad one still counts.
    for (auto const& bytes : {numberRecord(1) + record, numberRecord(2)}) {
      EXPECT_EQ(errorOf<Vek::RangeException>([&] { receive(bytes); }), error);
    }
    EXPECT_THAT(values, ElementsAre("1"));
  }
}

TEST_F(AttributeLogRecords, AReaderCannotLeaveItsRecord) {
  // Written where a text has its length, so the record promises 8 bytes and holds none.
  std::uint32_t const claimedLength = 8;
  out->writeRecord({.entityId = {3}, .attributeId = 258, .variableLength = true}, claimedLength);
  auto const lyingText = out->take();
  // The next record still arrives, so the failure stays within the record that caused it.
  receive(lyingText + numberRecord(7));
  EXPECT_THAT(values, ElementsAre("7"));
  EXPECT_THAT(std::exchange(errors, {}), ElementsAre(HasSubstr("8 bytes wanted, 0 left")));
}

TEST_F(AttributeLogRecords, ARecordThatDoesNotFitLeavesNothingBehind) {
  // The text alone is as long as a message may be, and the framing comes on top.
  EXPECT_THROW(textRecord(std::string(defaultMaxMessageSize, 'x')), Vek::RangeException);
  EXPECT_THAT(out->take(), IsEmpty());

  Vek::String8 const text = std::string(30000, 'x');
  auto const write = [&] { out->writeRecord({.entityId = {3}, .variableLength = true}, text); };
  // Two records of 30000 bytes fit and a third doesn't. The refused one must leave no fragment
  // behind the two.
  write();
  write();
  EXPECT_EQ(errorOf<Vek::RangeException>(write), "attribute log: the output is full");
  receive(out->take());
  EXPECT_THAT(values, ElementsAre(text.str(), text.str()));
  EXPECT_NO_THROW(in->requireRecordBoundary());
}

}  // namespace
}  // namespace Testing
