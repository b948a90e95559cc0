// kolvameno-profile: writes system profiles, prints the stored form of a password, checks
// a profile with the sensor's own reader, and tries a check with the sensor's own start-up
// and runs, step by step.
//
// The commands run against the streams and the password source of a ToolIo, so that tests
// can drive them in-process; main() only binds them to the process.
#pragma once

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace kolvameno::tool {

inline constexpr const char* kToolName = "kolvameno-profile";

// Exit codes: done; refused or failed (a value, a file, the profile checked); bad use.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

struct ToolIo {
  std::ostream& out;
  std::ostream& err;
  // One line of standard input without its line end, read without echo on a terminal after
  // showing the prompt; nothing at the end of the input.
  std::function<std::optional<std::string>(std::string_view prompt)> read_password;
  // Standard input is a terminal: the password is asked twice.
  bool interactive = false;
};

// The whole tool for the arguments after the program name; returns the exit code.
int run_tool(const std::vector<std::string>& arguments, ToolIo& io);

}  // namespace kolvameno::tool
