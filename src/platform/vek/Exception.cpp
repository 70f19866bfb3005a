#include "platform/vek/Exception.h"

#include <cerrno>
#include <cstring>
#include <iostream>

#include "platform/vek/Trace.h"

namespace Vek {
namespace {

Expect const* innermostExpect = nullptr;
std::function<void(std::string const&)> errorSink;

std::string currentExceptionText() {
  try {
    throw;
  } catch (std::exception const& error) {
    return error.what();
  } catch (...) {
    return "an exception of unknown type";
  }
}

}  // namespace

Expect::Expect(ExceptionId id) : id_(id), outer_(std::exchange(innermostExpect, this)) {}

Expect::~Expect() { innermostExpect = outer_; }

void Expect::traceIfUnexpected(ExceptionId id, String8 const& text) {
  for (auto const* scope = innermostExpect; scope; scope = scope->outer_) {
    if (scope->id_ == ExceptionId::any || scope->id_ == id) return;
  }
  VEK_TRACE(0, "unexpected exception: " << text);
}

void throwInternalException(String8 const& text) { raise<InternalException>(text); }
void throwNameInUseException(String8 const& text) { raise<NameInUseException>(text); }
void throwRangeException(String8 const& text) { raise<RangeException>(text); }

void throwSystemError(char const* operation) {
  throwInternalException(format("%s: %s", operation, std::strerror(errno)));
}

void reportCurrentException(String8 const& context) {
  auto const line = escapeControlCharacters(context.str() + ": " + currentExceptionText());
  if (errorSink) return errorSink(line);
  std::cerr << line << '\n';
}

void errorSinkIs(std::function<void(std::string const&)> sink) { errorSink = std::move(sink); }

}  // namespace Vek
