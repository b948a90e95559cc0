// The tool's command line: a command, its operands and long options.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "report/failure.h"

namespace kolvameno::tool {

struct CommandLine {
  std::string command;                        // empty when none was given
  std::vector<std::string> operands;          // after the command
  std::map<std::string, std::string> values;  // option name without "--" -> value
  std::set<std::string> flags;                // "help", "force", "version"
};

// Options with a value: "--name value" or "--name=value". Flags: "--help" (also "-h"),
// "--force" and "--version". "--" ends the options. An unknown option, a missing value, an option given
// twice or a value given to a flag is a usage error, a Failure with its message.
MaybeFailure parse_command_line(const std::vector<std::string>& arguments, CommandLine& out);

// The options that take a value: "config" and one per profile field ("extcompany" ...).
const std::set<std::string>& value_options();

// The option of a profile field: its name in small letters ("Client" -> "client").
std::string field_option(const char* field_name);

}  // namespace kolvameno::tool
