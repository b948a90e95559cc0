// The tool's commands and the pieces they share.
#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "config/settings.h"
#include "report/failure.h"
#include "tools/command_line.h"
#include "tools/tool.h"

namespace kolvameno::tool {

// Each with the settings the tool loaded (load_tool_settings).
int run_new(const CommandLine& line, ToolIo& io, const Settings& settings);
int run_scramble(const CommandLine& line, ToolIo& io, const Settings& settings);
int run_check(const CommandLine& line, ToolIo& io, const Settings& settings);
// With the settings the sensor beside the tool reads, as its check reads them.
int run_try(const CommandLine& line, ToolIo& io);

// Whether `name` is one of the commands.
bool is_command(const std::string& name);

// The help of the tool (command empty) or of one command.
void print_help(std::ostream& out, const std::string& command);

// Reports bad use of the tool or of `command` on standard error; returns kExitUsage.
int bad_use(ToolIo& io, const std::string& command, const std::string& message);

// Reports a refusal or a failure on standard error; returns kExitFailed.
int refuse(ToolIo& io, const std::string& message);

// Loads into `out` the settings the sensor beside this tool would use (Kolvameno.cfg beside
// the tool), or those of `config_file` when given, and hands their drive directories to the
// platform layer. The failure tells what is wrong.
MaybeFailure load_tool_settings(const std::optional<std::string>& config_file, Settings& out);

// Reads `password` from standard input: asked twice without echo on a terminal (both must
// agree), otherwise the next line. The failure says why there is none.
MaybeFailure ask_password(ToolIo& io, std::string& password);

}  // namespace kolvameno::tool
