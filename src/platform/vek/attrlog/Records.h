// The two directions of an attribute log, as records. A record is its header, the opening token,
// the payload's length unless the header fixes it, the payload and the closing token. Carrying the
// bytes from an output to the peer's input is the caller's business.
#pragma once

#include <algorithm>
#include <optional>

#include "platform/vek/Entity.h"
#include "platform/vek/attrlog/Encoding.h"

namespace Vek::NboAttrLog {

// An orphan record, which announces an entity, is addressed to the log itself.
inline constexpr EntityId logEntityId{1};
inline constexpr AttributeId syncModeId = 135;
inline constexpr AttributeId orphanId = 136;

enum class PayloadSection : std::uint8_t { type = 1, constructorArguments = 3, entityId = 4 };

inline constexpr std::size_t defaultMaxMessageSize = 32768;

struct MsgHeader {
  // A transaction marker has no payload. Its type is counted from firstMarker.
  static constexpr std::uint8_t noMarker = 0;
  static constexpr std::uint8_t firstMarker = 1;

  EntityId entityId;
  AttributeId attributeId = noAttribute;
  bool variableLength = false;
  std::uint32_t fixedLength = 0;
  std::uint32_t transactionNumber = 0;
  std::uint8_t marker = noMarker;
};

class In : public PtrInterface, public ByteConnection::In {
 public:
  using RecordHandler = std::function<void(MsgHeader const& header, std::uint32_t length)>;

  // The channel mark says that the log is one of several that share a message channel.
  bool hasChannelMark() const { return channelMark_; }
  void hasChannelMarkIs(bool on) { channelMark_ = on; }

  // Calls `handle` at the payload of each record that `bytes` complete; what it leaves unread is
  // skipped, and what it throws is reported. Bad framing raises the range exception, now and at
  // every later call, because the next record can no longer be found.
  void receive(std::string_view bytes, RecordHandler const& handle);
  // Raises the range exception if a record has arrived only in part.
  void requireRecordBoundary() { requireFraming(!fault_ && remaining() == 0, "truncated record"); }

 private:
  struct Record {
    MsgHeader header;
    std::uint32_t length;
  };

  std::optional<Record> nextRecord();
  MsgHeader nextHeader();
  void handlePayload(Record const& record, RecordHandler const& handle);
  void requireFraming(bool holds, char const* fault);

  char const* fault_ = nullptr;
  bool channelMark_ = false;
  bool handling_ = false;
};

// Named after the peer. It tells its watchers when room may have come free.
class Out : public Entity, public Connection::Out {
 public:
  static constexpr AttributeId roomId = 258;
  static constexpr std::size_t capacity = 2 * defaultMaxMessageSize;

  // A one-way log has no demultiplexer and so no flow-outs: what does not fit is lost.
  enum class Direction { twoWay, oneWay };

  explicit Out(Name peerName, Direction direction = Direction::twoWay)
      : Entity(std::move(peerName)), in_(direction == Direction::twoWay ? make<In>() : nullptr) {}

  Name const& peerName() const { return name(); }
  // The input from the same peer, if there is one.
  Ptr<In> const& in() const { return in_; }

  void readyIs(bool on) { update(ready_, on, roomId); }
  std::size_t freeSpace() const { return capacity - buffer_.size(); }
  bool accepts(std::size_t bytes) const { return ready_ && freeSpace() >= bytes; }
  bool acceptsAnyRecord() const { return accepts(largestRecord()); }
  // Whether a record of one number fits.
  bool hasSufficientBuffer() const;
  // An output may choose smaller records. No input takes larger ones.
  virtual std::size_t maxMessageSize() const { return defaultMaxMessageSize; }
  // What records are written with and room is judged by. An output that offers larger ones than
  // any input takes gets more records instead, and one that offers more than its buffer holds
  // still has room for a record now and then.
  std::size_t largestRecord() const { return std::min(maxMessageSize(), defaultMaxMessageSize); }

  void nextHeaderIs(MsgHeader const& header) { header_ = header; }
  void currentPayloadSectionIs(PayloadSection section) { put(static_cast<std::uint8_t>(section)); }
  // The closing token puts the whole record into the buffer, or raises the range exception and
  // puts in nothing.
  friend Out& operator<<(Out& out, TransactToken token);

  template <class... Values>
  void writeRecord(MsgHeader const& header, Values&... values) {
    nextHeaderIs(header);
    ((*this << TransactToken::begin) << ... << values);
    *this << TransactToken::end;
  }

  // Hands over the oldest bytes of the buffer.
  std::string take(std::size_t limit = capacity);

 private:
  void closeRecord();

  Ptr<In> in_;
  MsgHeader header_;
  std::string buffer_;
  bool ready_ = true;
};

// Raises the range exception for a null output, and for one whose records could not carry a piece
// of a text besides their framing, or a record of `largestNeeded` bytes that the caller must write,
// before the log takes either.
Ptr<Out> validOutput(Ptr<Out> out, std::size_t largestNeeded = 0);

}  // namespace Vek::NboAttrLog
