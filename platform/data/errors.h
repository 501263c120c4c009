// Errors raised by the client dataset, worded as the error translator expects them.
#pragma once

#include <exception>
#include <stdexcept>
#include <string>

namespace orv::data {

// A dataset operation that failed: field not found, required value missing, wrong state...
class EDatabaseError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A text that is no number or date of the field's type.
class EConvertError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The silent abort: cancels the operation in progress and is never shown to the user.
class EAbort : public std::exception {
 public:
  const char* what() const noexcept override { return ""; }
};

[[noreturn]] inline void Abort() { throw EAbort(); }

}  // namespace orv::data
