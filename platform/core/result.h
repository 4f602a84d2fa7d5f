#pragma once
// The one error style at library boundaries: a Status (a status code and the words that go
// with it) for an operation that gives nothing back, a Result<T> (a value or a Status) for one
// that does. Both are cheap to move, never throw, and must be looked at ([[nodiscard]]).
// docs/errors.md says where they are used and where a plain status_t stays.
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "platform/core/status.h"

namespace platform {

class [[nodiscard]] Status {
 public:
  // Success.
  Status() = default;
  // A failure `code` with its words (a wire text, or what a person is told). An empty
  // message reads as the system's words for the code (StatusText).
  Status(status_t code, std::string message) : code_(code), message_(std::move(message)) {}
  explicit Status(status_t code) : code_(code) {}

  static Status Ok() { return Status(); }

  bool ok() const { return code_ == B_OK; }
  status_t code() const { return code_; }
  // The failure's words: the message given, else StatusText(code); empty on success.
  std::string message() const {
    if (ok()) return {};
    return message_.empty() ? std::string(StatusText(code_)) : message_;
  }

  friend bool operator==(const Status& a, const Status& b) {
    return a.code_ == b.code_ && a.message() == b.message();
  }

 private:
  status_t code_ = B_OK;
  std::string message_;
};

// A value of type T, or the Status of the failure that kept it from being made.
template <typename T>
class [[nodiscard]] Result {
  static_assert(!std::is_same_v<std::decay_t<T>, Status>, "a Result holds a value");

 public:
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}  // NOLINT: implicit
  // A failure; a Status of success here is a programming error and reads as B_ERROR.
  Result(Status failure)  // NOLINT: implicit, so `return Status(...)` reads naturally
      : state_(std::in_place_index<1>, failure.ok() ? Status(B_ERROR) : std::move(failure)) {}

  bool ok() const { return state_.index() == 0; }
  // The failure (success when ok()).
  Status status() const { return ok() ? Status() : std::get<1>(state_); }

  // The value; only when ok().
  T& value() & { return std::get<0>(state_); }
  const T& value() const& { return std::get<0>(state_); }
  T&& value() && { return std::get<0>(std::move(state_)); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }

 private:
  std::variant<T, Status> state_;
};

}  // namespace platform
