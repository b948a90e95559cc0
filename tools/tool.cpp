/*
 * Turns the arguments into one command's run and its exit code. run_tool parses them, answers
 * version and help requests, refuses options foreign to the command, loads the settings and hands
 * over. Version and help come before the settings, so they work even when the settings file cannot
 * be read.
 */
#include "tools/tool.h"

#include "base/version.h"
#include "tools/commands.h"

namespace kolvameno::tool {

namespace {

// "help" alone, or "help COMMAND".
int run_help(const CommandLine& line, ToolIo& io) {
  if (line.operands.size() > 1) return bad_use(io, "", "help takes one COMMAND at most");
  const std::string topic = line.operands.empty() ? "" : line.operands.front();
  if (!topic.empty() && !is_command(topic)) return bad_use(io, "", "unknown command " + topic);
  print_help(io.out, topic);
  return kExitOk;
}

// Options other than --config and --help belong to `new` alone: a usage error elsewhere.
// try takes not even --config: it reads the settings the sensor beside the tool reads.
MaybeFailure check_options_apply(const CommandLine& line) {
  if (line.command == "new") return std::nullopt;
  const auto foreign = [&](const std::string& option) {
    return Failure{option + " does not apply to " + line.command};
  };
  if (line.flags.count("force") != 0) return foreign("--force");
  // --config passes for new, scramble and check; the first other option found is the one reported.
  for (const auto& [name, value] : line.values) {
    if (name != "config" || line.command == "try") return foreign("--" + name);
  }
  return std::nullopt;
}

}  // namespace

int run_tool(const std::vector<std::string>& arguments, ToolIo& io) {
  CommandLine line;
  if (MaybeFailure error = parse_command_line(arguments, line)) {
    // Parsing may fail before a command is known or after an unknown one; the message is then
    // about the tool as a whole.
    return bad_use(io, is_command(line.command) ? line.command : "", error->message);
  }
  // Wins over whatever command was given, even an unknown one.
  if (line.flags.count("version") != 0) {
    io.out << kToolName << ' ' << kVersion << "\n"
           << "Writes and checks the system profiles of the Kolvameno sensor.\n";
    return kExitOk;
  }
  const bool help = line.flags.count("help") != 0;
  if (line.command == "help") return run_help(line, io);
  if (line.command.empty()) {
    if (help) {
      print_help(io.out, "");
      return kExitOk;
    }
    return bad_use(io, "", "no command given");
  }
  if (!is_command(line.command)) return bad_use(io, "", "unknown command " + line.command);
  // Answered before options and operands are judged, so asking for help does not require a
  // complete command line.
  if (help) {
    print_help(io.out, line.command);
    return kExitOk;
  }
  if (MaybeFailure error = check_options_apply(line)) {
    return bad_use(io, line.command, error->message);
  }

  // Leaves before the settings are loaded, since run_try has the sensor's own start-up read them.
  if (line.command == "try") return run_try(line, io);

  const auto config = line.values.find("config");
  const std::optional<std::string> config_file =
      config == line.values.end() ? std::nullopt : std::optional<std::string>(config->second);
  Settings settings;
  if (MaybeFailure error = load_tool_settings(config_file, settings)) {
    return refuse(io, error->message);
  }

  if (line.command == "new") return run_new(line, io, settings);
  if (line.command == "scramble") return run_scramble(line, io, settings);
  // What remains is check, as is_command let only known names through. A command added there needs
  // its own line above, or it would run as check.
  return run_check(line, io, settings);
}

}  // namespace kolvameno::tool
