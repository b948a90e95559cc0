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
  // A failure over a file that no reader can take (unreadable_file).
  static Failure unreadable(std::string message_text, std::string reason_text) {
    Failure failure(std::move(message_text), std::move(reason_text));
    failure.unreadable_file = true;
    return failure;
  }

  // The documented message (report/messages.h), the same in every mode.
  std::string message;
  // What the message does not say, when there is more to tell: which line of a profile and
  // why ("Client.....: has 2 characters, at least 3 needed (line 3)"), which file cannot be
  // read at all, where a profile was looked for, which directory would have been accepted.
  // The strict PRTG mode completes the document's text with it, after " - "
  // (Report::failure_text).
  std::string reason;
  // The reason is a file that no reader can take (one saved as UTF-16). It is told in every
  // mode, where the documented message stays as it is: as an error block in the trace file
  // Dev_Rfc.Trc, and as a console line where one is shown (Report::tell_unreadable_file).
  bool unreadable_file = false;
};

using MaybeFailure = std::optional<Failure>;

// The exit code of every run that ends with an error document.
inline constexpr int kFailureExitCode = 2;

}  // namespace kolvameno
