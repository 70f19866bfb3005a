#include "platform/vek/attrlog/Encoding.h"

namespace Vek {
namespace Connection {

void Out::put(std::string_view bytes) {
  if (bytes.size() > payloadRoom()) {
    throwRangeException(format("attribute log: %zu bytes do not fit into a record", bytes.size()));
  }
  payload_ += bytes;
}

void Out::startPayload(std::size_t limit) {
  payload_.clear();
  limit_ = limit;
}

std::string Out::takePayload() {
  limit_ = 0;
  return std::exchange(payload_, {});
}

Out& operator<<(Out& out, std::uint32_t number) {
  out.put(number);
  return out;
}

Out& operator<<(Out& out, EntityId id) {
  out.put(id.value);
  return out;
}

Out& operator<<(Out& out, String8 const& text) {
  out << static_cast<std::uint32_t>(text.size());
  out.put(text.str());
  return out;
}

Out& operator<<(Out& out, TypeId const& type) { return out << type.fullName; }

Out& operator<<(Out& out, String8::IteratorConst& position) {
  std::string_view const text = position.text().str();
  out << static_cast<std::uint32_t>(text.size()) << static_cast<std::uint32_t>(position.index());
  auto const piece = text.substr(position.index(), out.payloadRoom());
  out.put(piece);
  position.advance(piece.size());
  return out;
}

}  // namespace Connection

namespace ByteConnection {

In::ReadLimit::ReadLimit(In& in, std::size_t length) : in_(in), outer_(in.limit_) {
  in.require(length);
  in.limit_ = in.position_ + length;
}

// A limit means that a record is being read, whose bytes must stay where they are.
void In::append(std::string_view bytes) {
  if (limit_ == noLimit) bytes_.erase(0, std::exchange(position_, 0));
  bytes_ += bytes;
}

std::string_view In::nextBytes(std::size_t count) {
  require(count);
  return std::string_view(bytes_).substr(std::exchange(position_, position_ + count), count);
}

void In::require(std::size_t count) const {
  if (count <= remaining()) return;
  throwRangeException(format("attribute log: %zu bytes wanted, %zu left", count, remaining()));
}

In& operator>>(In& in, String8::Iterator& partial) {
  auto const length = in.nextU32();
  auto const offset = in.nextU32();
  partial.addPiece(length, offset, in.nextBytes(in.remaining()));
  return in;
}

}  // namespace ByteConnection

void String8::Iterator::addPiece(std::size_t length, std::size_t offset,
                                 std::string_view characters) {
  bool const fitsOn = offset == 0 || (offset == text_.size() && length == length_);
  if (!fitsOn || offset + characters.size() > length) {
    throwRangeException(
        format("attribute log: stray piece of %zu characters at offset %zu of a text of %zu",
               characters.size(), offset, length));
  }
  length_ = length;
  text_.replace(offset, std::string::npos, characters);
}

}  // namespace Vek
