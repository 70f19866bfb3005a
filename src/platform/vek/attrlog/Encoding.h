// How numbers and texts become bytes, and back. Numbers are in network byte order. A whole text is
// its length and its characters. A text that may outgrow a record goes in pieces, each with the
// text's length and the piece's offset, so that pieces of two texts cannot be joined by mistake.
#pragma once

#include <limits>
#include <string_view>

#include "platform/vek/Exception.h"

namespace Vek {

template <std::unsigned_integral Number>
void appendNumber(std::string& bytes, Number number) {
  constexpr int byteWidth = std::numeric_limits<std::uint8_t>::digits;
  for (int shift = std::numeric_limits<Number>::digits; (shift -= byteWidth) >= 0;) {
    bytes.push_back(static_cast<char>(number >> shift));
  }
}

struct EntityId {
  std::uint64_t value = 0;

  // An odd id means the same entity on every log of the process, an even one only on its own log.
  bool isGlobal() const { return value % 2 == 1; }
  bool operator==(EntityId const&) const = default;
  bool operator<(EntityId const& other) const { return value < other.value; }
};

struct TypeId {
  String8 fullName;
};

namespace Connection {

// Collects the payload of one record.
class Out {
 public:
  enum class TransactToken : std::uint8_t { begin = 1, end = 3 };

  std::size_t payloadRoom() const { return limit_ - payload_.size(); }

  // Both raise the range exception for what the record cannot take.
  void put(std::string_view bytes);
  template <std::unsigned_integral Number>
  void put(Number number) {
    std::string bytes;
    appendNumber(bytes, number);
    put(bytes);
  }

 protected:
  void startPayload(std::size_t limit);
  std::string takePayload();

 private:
  std::string payload_;
  std::size_t limit_ = 0;
};

Out& operator<<(Out& out, std::uint32_t number);
Out& operator<<(Out& out, EntityId id);
Out& operator<<(Out& out, String8 const& text);
Out& operator<<(Out& out, TypeId const& type);
// Writes the largest piece that the record takes, and moves `position` past it.
Out& operator<<(Out& out, String8::IteratorConst& position);

}  // namespace Connection

namespace ByteConnection {

// Reads bytes that have arrived. A read past them, or past the limit, raises the range exception.
class In {
 public:
  // For as long as it lives, only the next `length` bytes can be read.
  class ReadLimit {
   public:
    ReadLimit(In& in, std::size_t length);
    ReadLimit(ReadLimit const&) = delete;
    ReadLimit& operator=(ReadLimit const&) = delete;
    ~ReadLimit() { in_.limit_ = outer_; }

   private:
    In& in_;
    std::size_t outer_;
  };

  void append(std::string_view bytes);
  std::size_t remaining() const { return std::min(limit_, bytes_.size()) - position_; }

  // The view lasts until the next append.
  std::string_view nextBytes(std::size_t count);
  std::uint8_t nextU8() { return nextNumber<std::uint8_t>(); }
  std::uint32_t nextU32() { return nextNumber<std::uint32_t>(); }
  std::uint64_t nextU64() { return nextNumber<std::uint64_t>(); }
  String8 nextString() { return std::string(nextBytes(nextU32())); }

 protected:
  std::size_t position() const { return position_; }
  void positionIs(std::size_t position) { position_ = position; }

 private:
  static constexpr auto noLimit = std::numeric_limits<std::size_t>::max();

  void require(std::size_t count) const;

  template <class Number>
  Number nextNumber() {
    std::uint64_t number = 0;
    for (std::uint8_t const byte : nextBytes(sizeof(Number))) {
      number = number << std::numeric_limits<std::uint8_t>::digits | byte;
    }
    return static_cast<Number>(number);
  }

  std::string bytes_;
  std::size_t position_ = 0;
  std::size_t limit_ = noLimit;
};

// Takes all that can be read as one piece.
In& operator>>(In& in, String8::Iterator& partial);

}  // namespace ByteConnection

// A text that arrives in pieces. It grows by what has come, never by what a piece says will come.
class String8::Iterator {
 public:
  String8 text() const { return text_; }
  std::size_t expected() const { return length_ - text_.size(); }

  // A piece at offset 0 starts afresh. One that does not fit on raises the range exception.
  void addPiece(std::size_t length, std::size_t offset, std::string_view characters);

 private:
  std::string text_;
  std::size_t length_ = 0;
};

}  // namespace Vek
