// The outcome of an operation that can fail: success, or a failure with its reason in the user's
// words ("No such file or directory", "the folder /x does not exist"). The reason is made where
// the failure happened and carried to where it is explained, so that nobody looks a second time
// to find out why.
#pragma once

#include <cassert>
#include <string>
#include <utility>
#include <variant>

namespace wendalore {

class Status {
 public:
  // Success.
  Status() = default;
  static Status Ok() { return Status(); }
  // A failure; `reason` is never empty.
  static Status Error(std::string reason) {
    Status status;
    status.failed_ = true;
    status.reason_ = reason.empty() ? std::string("it failed") : std::move(reason);
    return status;
  }
  // A failure because something is larger than allowed, which some callers word their own way.
  static Status TooLarge(std::string reason) {
    Status status = Error(std::move(reason));
    status.tooLarge_ = true;
    return status;
  }

  bool ok() const { return !failed_; }
  bool tooLarge() const { return tooLarge_; }
  // Empty on success.
  const std::string& reason() const { return reason_; }

 private:
  bool failed_ = false;
  bool tooLarge_ = false;
  std::string reason_;
};

// A value, or the failure that kept it from being made.
template <typename T>
class ErrorOr {
 public:
  ErrorOr(T value) : value_(std::move(value)) {}  // NOLINT: a value converts implicitly
  // `error` must be a failure.
  ErrorOr(Status error) : value_(std::move(error)) {  // NOLINT: so does a failure
    assert(!std::get<Status>(value_).ok());
  }

  bool ok() const { return std::holds_alternative<T>(value_); }
  // The failure; success when there is a value.
  Status status() const { return ok() ? Status() : std::get<Status>(value_); }
  const std::string& reason() const {
    static const std::string none;
    return ok() ? none : std::get<Status>(value_).reason();
  }
  // Only when ok().
  T& value() { return std::get<T>(value_); }
  const T& value() const { return std::get<T>(value_); }
  T release_value() { return std::move(std::get<T>(value_)); }

 private:
  std::variant<T, Status> value_;
};

}  // namespace wendalore
