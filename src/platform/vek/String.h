// The framework's texts. They never change once made, so copies share their characters.
#pragma once

#include <compare>
#include <iosfwd>
#include <memory>
#include <string>
#include <type_traits>

namespace Vek {

class VekType;

class String8 {
 public:
  class Iterator;
  class IteratorConst;

  String8() = default;
  String8(std::string text);
  String8(char const* text) : String8(std::string(text)) {}

  std::string const& str() const { return shared_ ? shared_->text : emptyText(); }
  char const* c_str() const { return str().c_str(); }
  std::size_t size() const { return str().size(); }
  bool empty() const { return !shared_; }
  std::size_t hash() const { return shared_ ? shared_->hash : 0; }

  IteratorConst iteratorConst() const;
  IteratorConst iteratorEnd() const;

  friend bool operator==(String8 const& a, String8 const& b) {
    return a.shared_ == b.shared_ || (a.hash() == b.hash() && a.str() == b.str());
  }
  friend std::strong_ordering operator<=>(String8 const& a, String8 const& b) {
    return a.str().compare(b.str()) <=> 0;
  }
  friend String8 operator+(String8 const& a, String8 const& b) { return a.str() + b.str(); }
  friend std::ostream& operator<<(std::ostream& out, String8 const& text);

 private:
  struct Shared {
    std::string text;
    std::size_t hash;
  };
  static std::string const& emptyText();

  std::shared_ptr<Shared const> shared_;
};

// A read position. It keeps its text alive, so it can be put aside and taken up later.
class String8::IteratorConst {
 public:
  IteratorConst(String8 text, std::size_t index) : text_(std::move(text)), index_(index) {}

  String8 const& text() const { return text_; }
  std::size_t index() const { return index_; }
  void advance(std::size_t count = 1) { index_ += count; }

  char operator*() const { return text_.str()[index_]; }
  bool operator==(IteratorConst const& other) const { return index_ == other.index_; }

 private:
  String8 text_;
  std::size_t index_;
};

inline String8::IteratorConst String8::iteratorConst() const { return {*this, 0}; }
inline String8::IteratorConst String8::iteratorEnd() const { return {*this, size()}; }

// The text that names an entity and keys a collection.
class Name : public String8 {
 public:
  using String8::String8;
  Name() = default;
  Name(String8 text) : String8(std::move(text)) {}

  static VekType* _fwkType();
};

namespace detail {

String8 printToString(char const* format, ...);

inline char const* printArgument(String8 const& text) { return text.c_str(); }
inline char const* printArgument(char const* text) { return text; }
template <class Number>
requires std::is_arithmetic_v<Number> Number printArgument(Number number) { return number; }

}  // namespace detail

// As printf, and %s also takes the framework's texts.
template <class... Values>
String8 format(char const* format, Values const&... values) {
  return detail::printToString(format, detail::printArgument(values)...);
}

// Spells control characters as \xNN, so that a text from outside cannot forge a line of output.
std::string escapeControlCharacters(std::string const& text);

// Reads one token after any white space: a run of other characters, or whatever stands between
// two single or two double quotes. The pointer only selects the overload.
String8 sequenceToValue(String8::IteratorConst& position, String8::IteratorConst const& end,
                        String8*);

// Raises the range exception unless `position` is at the end of its text.
void requireEndOfText(String8::IteratorConst const& position);

// Reads the whole of `text` as one value.
template <class Value>
Value strepToValue(String8 const& text) {
  auto position = text.iteratorConst();
  Value value = sequenceToValue(position, text.iteratorEnd(), static_cast<Value*>(nullptr));
  requireEndOfText(position);
  return value;
}

}  // namespace Vek
