// Start-up: the command line into the run state, the profile located, and the dispatch to
// one of the two runs.
#pragma once

#include <string>
#include <vector>

#include "config/profile_location.h"
#include "report/failure.h"
#include "report/output_mode.h"
#include "report/report_output.h"
#include "run/check_observer.h"
#include "run/run_state.h"

namespace kolvameno {

// The result of reading the command line (before the profile is located).
struct CommandLine {
  std::string directory_part;  // of the profile argument, up to its last '\' (or empty)
};

// Fills the run state from the arguments (without the program name), starting from an empty
// state: the start-up line, parameter texts (and the second argument as typed), ITEM=, the
// suffix rule, the directory split, the GLOBAL rule and ConsoleEcho. Error 1001 when there is
// no argument. Texts are kept whole, whatever their length: a long name is never cut into the
// name of another file.
MaybeFailure read_command_line(const std::vector<std::string>& arguments, CommandLine& out);

// What the profile location is asked for: in PRTG mode the monitoring host's custom-sensor
// directory, unless a '@' marks a trial from a console; in every other mode where the
// command line names it.
ProfileRequest profile_request(const RunState& state, const CommandLine& command_line,
                               OutputMode output_mode);

// The whole sensor: the program's own options (run/program_options.h: the version or the
// help, exit code 0), or a check: the command line, the installation settings (read once,
// only when there is an argument, so that the program name alone always gives Error 1001),
// the profile located, then the single-system run or the item run, handed the settings.
// What it prints goes to `output`; every failure prints its error document. `observer`, when
// given, hears what each step found. Returns the exit code: 0, or 2 after an error document
// (the RFC error report ends the process itself, with 1).
int run_sensor(const std::vector<std::string>& arguments, ReportOutput& output,
               CheckObserver* observer = nullptr);

}  // namespace kolvameno
