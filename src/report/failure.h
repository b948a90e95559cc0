// Failures that end the run with the error document.
//
// Parts that can fail return a Failure (its message built by the functions of messages.h)
// instead of printing; the run that owns the process reports it and ends with its exit code.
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

// Replaces the result document by the error document with the failure's message and prints
// it unchanged. Returns kFailureExitCode, for the run to end with.
int report_failure(const Failure& failure);

}  // namespace kolvameno
