#include "platform/vek/attrlog/Records.h"

namespace Vek::NboAttrLog {
namespace {

using Token = Connection::Out::TransactToken;

constexpr std::size_t headerSize = 22;
constexpr std::size_t lengthSize = sizeof(std::uint32_t);
constexpr std::size_t framingSize = headerSize + sizeof(Token) + lengthSize + sizeof(Token);
// That of a record without payload, and enough to learn the size of any other.
constexpr std::size_t smallestRecord = framingSize - lengthSize;
// One that carries a piece of a text: its size, where the piece begins, and at least a character.
constexpr std::size_t smallestUsefulRecord = framingSize + 2 * sizeof(std::uint32_t) + 1;

constexpr std::uint8_t byteOf(Token token) { return static_cast<std::uint8_t>(token); }

}  // namespace

void In::receive(std::string_view bytes, RecordHandler const& handle) {
  requireFraming(!fault_, fault_);
  append(bytes);
  if (handling_) return;  // They come from a watcher; the loop below is running and will find them.
  while (auto const record = nextRecord()) handlePayload(*record, handle);
}

// Consumes nothing until the record is there up to its closing token.
std::optional<In::Record> In::nextRecord() {
  if (remaining() < smallestRecord) return std::nullopt;
  auto const start = position();
  auto const header = nextHeader();
  requireFraming(nextU8() == byteOf(Token::begin), "no opening token");

  if (!header.variableLength || remaining() >= lengthSize) {
    auto const length = header.variableLength ? nextU32() : header.fixedLength;
    requireFraming(length <= defaultMaxMessageSize - framingSize, "oversized record");
    if (remaining() > length) {
      auto const payload = position();
      nextBytes(length);
      requireFraming(nextU8() == byteOf(Token::end), "no closing token");
      positionIs(payload);
      return Record{header, length};
    }
  }
  positionIs(start);
  return std::nullopt;
}

MsgHeader In::nextHeader() {
  return {.entityId = {nextU64()},
          .attributeId = static_cast<AttributeId>(nextU32()),
          .variableLength = nextU8() != 0,
          .fixedLength = nextU32(),
          .transactionNumber = nextU32(),
          .marker = nextU8()};
}

// The framing is sound, so a record that cannot be applied costs only itself.
void In::handlePayload(Record const& record, RecordHandler const& handle) {
  auto const next = position() + record.length + sizeof(Token);
  handling_ = true;
  try {
    Expect const expect(ExceptionId::any);
    ReadLimit const limit(*this, record.length);
    handle(record.header, record.length);
  } catch (...) {
    reportCurrentException(format("dropped a record of attribute %d of entity %lu",
                                  record.header.attributeId, record.header.entityId.value));
  }
  handling_ = false;
  positionIs(next);
}

void In::requireFraming(bool holds, char const* fault) {
  if (holds) return;
  if (!fault_) fault_ = fault;
  throwRangeException(format("attribute log: %s", fault_));
}

bool Out::hasSufficientBuffer() const { return accepts(smallestRecord + sizeof(std::uint32_t)); }

Out& operator<<(Out& out, Token token) {
  if (token == Token::begin) {
    out.startPayload(out.largestRecord() - framingSize);
  } else {
    out.closeRecord();
  }
  return out;
}

void Out::closeRecord() {
  auto const payload = takePayload();
  std::string record;
  appendNumber(record, header_.entityId.value);
  appendNumber(record, static_cast<std::uint32_t>(header_.attributeId));
  appendNumber(record, std::uint8_t{header_.variableLength});
  appendNumber(record, header_.fixedLength);
  appendNumber(record, header_.transactionNumber);
  appendNumber(record, header_.marker);
  appendNumber(record, byteOf(Token::begin));
  if (header_.variableLength) appendNumber(record, static_cast<std::uint32_t>(payload.size()));
  record += payload;
  appendNumber(record, byteOf(Token::end));

  if (record.size() > freeSpace()) throwRangeException("attribute log: the output is full");
  buffer_ += record;
}

std::string Out::take(std::size_t limit) {
  auto bytes = buffer_.substr(0, limit);
  buffer_.erase(0, bytes.size());
  if (!bytes.empty()) notify(roomId);
  return bytes;
}

// Below the framing the payload's limit would wrap around, and every record would be one that the
// peer refuses. Below the rest a text would go out in empty pieces for ever.
Ptr<Out> validOutput(Ptr<Out> out, std::size_t largestNeeded) {
  auto const size = validPtr(out)->largestRecord();
  auto const needed = std::max(smallestUsefulRecord, largestNeeded);
  if (size < needed) {
    throwRangeException(format("attribute log: records to '%s' need at least %zu bytes, not %zu",
                               out->peerName(), needed, size));
  }
  return out;
}

}  // namespace Vek::NboAttrLog
