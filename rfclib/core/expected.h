// Errors as values inside the library. A function that can fail returns Expected<T>: its
// value, or the failure that kept it from one, already in the words of the last error
// (ErrorRecord), so that its caller records the failure as it is (record_failure), refuses
// with it (set_last_error) or passes it on. Expected<void> is the same for a function that
// has nothing to give but whether it failed.
#pragma once

#include <optional>
#include <utility>
#include <variant>

#include "rfclib/core/last_error.h"

namespace rfc32 {

template <typename T>
class [[nodiscard]] Expected {
 public:
  Expected(T value) : content_(std::in_place_index<0>, std::move(value)) {}
  Expected(ErrorRecord failure) : content_(std::in_place_index<1>, std::move(failure)) {}

  explicit operator bool() const { return content_.index() == 0; }
  T& operator*() { return std::get<0>(content_); }
  const T& operator*() const { return std::get<0>(content_); }
  T* operator->() { return &std::get<0>(content_); }
  const T* operator->() const { return &std::get<0>(content_); }

  // The failure; there is one only when there is no value.
  ErrorRecord& error() { return std::get<1>(content_); }
  const ErrorRecord& error() const { return std::get<1>(content_); }

 private:
  std::variant<T, ErrorRecord> content_;
};

template <>
class [[nodiscard]] Expected<void> {
 public:
  Expected() = default;
  Expected(ErrorRecord failure) : failure_(std::move(failure)) {}

  explicit operator bool() const { return !failure_.has_value(); }
  ErrorRecord& error() { return *failure_; }
  const ErrorRecord& error() const { return *failure_; }

 private:
  std::optional<ErrorRecord> failure_;
};

}  // namespace rfc32
