// Failures that end the run with the error document.
//
// Parts that can fail return a Failure (built by the functions of messages.h) instead of
// printing; the caller that owns the run ends it with fail().
#pragma once

#include <optional>
#include <string>

namespace kolvameno {

struct Failure {
  std::string message;
};

using MaybeFailure = std::optional<Failure>;

// Replaces the result document by the error document with the failure's message, prints it
// unchanged and ends the process with exit code 2.
[[noreturn]] void fail(const Failure& failure);

}  // namespace kolvameno
