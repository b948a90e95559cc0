// Failures that end the run with the error document.
//
// Parts that can fail return a Failure (its message built by the functions of messages.h)
// instead of printing; the run that owns the process reports it (Report::report_failure) and
// ends with its exit code.
#pragma once

#include <optional>
#include <string>

namespace kolvameno {

struct Failure {
  std::string message;
};

using MaybeFailure = std::optional<Failure>;

// The exit code of every run that ends with an error document.
inline constexpr int kFailureExitCode = 2;

}  // namespace kolvameno
