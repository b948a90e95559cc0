// Failures that end the run with the error document.
//
// Parts that can fail return a Failure (its message built by the functions of messages.h)
// instead of printing; the run that owns the process reports it (Report::report_failure) and
// ends with its exit code.
#pragma once

#include <optional>
#include <string>
#include <utility>

namespace kolvameno {

struct Failure {
  explicit Failure(std::string message_text, std::string reason_text = {})
      : message(std::move(message_text)), reason(std::move(reason_text)) {}

  // The documented message (report/messages.h), the same in every mode.
  std::string message;
  // What the message does not say, when there is more to tell: where a profile was looked
  // for, which directory would have been accepted. The strict PRTG mode completes the
  // document's text with it, after " - " (Report::failure_text).
  std::string reason;
};

using MaybeFailure = std::optional<Failure>;

// The exit code of every run that ends with an error document.
inline constexpr int kFailureExitCode = 2;

}  // namespace kolvameno
