#include "platform/vek/String.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <ostream>

#include "platform/vek/Exception.h"

namespace Vek {

String8::String8(std::string text) {
  if (text.empty()) return;
  auto const hash = std::hash<std::string>{}(text);
  shared_ = std::make_shared<Shared const>(Shared{std::move(text), hash});
}

std::string const& String8::emptyText() {
  static auto const& empty = *new std::string;  // Static destructors still read empty texts.
  return empty;
}

std::ostream& operator<<(std::ostream& out, String8 const& text) { return out << text.str(); }

String8 detail::printToString(char const* format, ...) {
  std::va_list values;
  va_start(values, format);
  int const length = std::vsnprintf(nullptr, 0, format, values);
  va_end(values);
  if (length <= 0) return {};

  std::string text(length, '\0');
  va_start(values, format);
  std::vsnprintf(text.data(), text.size() + 1, format, values);
  va_end(values);
  return text;
}

std::string escapeControlCharacters(std::string const& text) {
  std::string escaped;
  for (unsigned char const character : text) {
    if (std::iscntrl(character)) {
      escaped += format("\\x%02x", character).str();
    } else {
      escaped += static_cast<char>(character);
    }
  }
  return escaped;
}

String8 sequenceToValue(String8::IteratorConst& position, String8::IteratorConst const& end,
                        String8*) {
  auto const isSpace = [](unsigned char character) { return std::isspace(character) != 0; };
  auto const readUntil = [&](auto const& stops) {
    std::string token;
    for (; position != end && !stops(*position); position.advance()) token += *position;
    return token;
  };

  readUntil([&](char character) { return !isSpace(character); });
  if (position == end || (*position != '\'' && *position != '"')) return readUntil(isSpace);

  char const quote = *position;
  position.advance();
  auto const token = readUntil([quote](char character) { return character == quote; });
  if (position == end) throwRangeException("unterminated quote in " + position.text());
  position.advance();
  return token;
}

void requireEndOfText(String8::IteratorConst const& position) {
  if (position == position.text().iteratorEnd()) return;
  throwRangeException(format("junk at column %lld deserializing %s",
                             static_cast<long long>(position.index()), position.text()));
}

}  // namespace Vek
