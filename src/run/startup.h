// Start-up: the command line into the run state, the profile located, and the dispatch to
// one of the two runs.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/files.h"
#include "report/failure.h"

namespace kolvameno {

// The result of reading the command line (before the profile is located).
struct CommandLine {
  std::string directory_part;  // of the profile argument, up to its last '\' (or empty)
};

// Fills the run state from the arguments (without the program name): parameter texts,
// ITEM=, the suffix rule, the directory split, the GLOBAL rule and ConsoleEcho. The output
// mode comes from the settings. Error 1001 when there is no argument.
MaybeFailure read_command_line(const std::vector<std::string>& arguments, CommandLine& out);

// The whole sensor: start-up, then the single-system run or the item run. Never returns.
[[noreturn]] void run_sensor(const std::vector<std::string>& arguments);

}  // namespace kolvameno
