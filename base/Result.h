#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace vmb {

// A failure as the user is told it: the message text, shown in an error box titled "Error" or,
// for a notice, in a box without an icon under the program's name.
struct Failure {
  enum class Kind { Error, Notice };
  std::string text;
  Kind kind = Kind::Error;

  static Failure Notice(std::string text) { return {std::move(text), Kind::Notice}; }
};

// A value, or the failure that kept it from being made.
template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : outcome_(std::move(value)) {}
  Result(Failure failure) : outcome_(std::move(failure)) {}

  bool ok() const { return outcome_.index() == 0; }
  explicit operator bool() const { return ok(); }
  const T& value() const { return std::get<0>(outcome_); }
  T& value() { return std::get<0>(outcome_); }
  const T& operator*() const { return value(); }
  const T* operator->() const { return &value(); }
  const Failure& failure() const { return std::get<1>(outcome_); }
  // The failure's text; only for a result that is not ok.
  const std::string& message() const { return failure().text; }

 private:
  std::variant<T, Failure> outcome_;
};

// Success with nothing to hand back, or a failure.
template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Failure failure) : failure_(std::move(failure)) {}

  bool ok() const { return !failure_.has_value(); }
  explicit operator bool() const { return ok(); }
  const Failure& failure() const { return *failure_; }
  const std::string& message() const { return failure_->text; }

 private:
  std::optional<Failure> failure_;
};

using Status = Result<void>;

}  // namespace vmb
