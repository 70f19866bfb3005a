// The framework's errors, and what becomes of one that has no caller left to reach.
#pragma once

#include <functional>
#include <stdexcept>

#include "platform/vek/Ptr.h"
#include "platform/vek/String.h"

namespace Vek {

enum class ExceptionId : unsigned {
  any = 0,
  internal = 1,
  nameInUse = 2,
  constInstance = 3,
  badIndex = 4,
  type = 5,
  opNotSupported = 6,
  unknownArg = 7,
  unknownAttr = 8,
  conversion = 9,
  range = 12,
};

class Exception : public std::runtime_error {
 public:
  explicit Exception(String8 const& text) : std::runtime_error(text.str()) {}
};

template <ExceptionId exceptionId>
class ExceptionOf : public Exception {
 public:
  static constexpr ExceptionId id = exceptionId;
  using Exception::Exception;
};

using InternalException = ExceptionOf<ExceptionId::internal>;
using NameInUseException = ExceptionOf<ExceptionId::nameInUse>;
using RangeException = ExceptionOf<ExceptionId::range>;

// Says that the code inside the scope is prepared for an exception. One that is raised outside
// any such scope is traced where it starts, since that is what a post-mortem needs.
class Expect {
 public:
  explicit Expect(ExceptionId id);
  Expect(Expect const&) = delete;
  Expect& operator=(Expect const&) = delete;
  ~Expect();

  static void traceIfUnexpected(ExceptionId id, String8 const& text);

 private:
  ExceptionId id_;
  Expect const* outer_;
};

template <class Error, class... Details>
[[noreturn]] void raise(String8 const& text, Details const&... details) {
  Expect::traceIfUnexpected(Error::id, text);
  throw Error(text, details...);
}

[[noreturn]] void throwInternalException(String8 const& text);
[[noreturn]] void throwNameInUseException(String8 const& text);
[[noreturn]] void throwRangeException(String8 const& text);

// Raises the internal exception with the text of errno.
[[noreturn]] void throwSystemError(char const* operation);

template <class T>
Ptr<T> validPtr(Ptr<T> object) {
  if (!object) throwRangeException("null ValidPtr");
  return object;
}

// Reports the exception being handled. An empty sink stands for standard error.
void reportCurrentException(String8 const& context);
void errorSinkIs(std::function<void(std::string const& line)> sink);

}  // namespace Vek
