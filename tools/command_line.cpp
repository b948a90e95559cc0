/*
 * Sorts the arguments in one pass from left to right into a command, operands, flags and option
 * values, stopping at the first usage error. The names that may carry a value come from the
 * profile's field table, so a new field there becomes an option without a change here.
 */
#include "tools/command_line.h"

#include "base/ascii.h"
#include "config/system_profile.h"

namespace kolvameno::tool {

namespace {

const std::set<std::string> kFlags = {"help", "force", "version"};

}  // namespace

std::string field_option(const char* field_name) {
  return lower_cased(field_name);
}

// Built once, on the first call, and shared afterwards. The password field is left out, so an
// option naming it is refused as unknown.
const std::set<std::string>& value_options() {
  static const std::set<std::string> options = [] {
    std::set<std::string> names = {"config"};
    for (const ProfileField& f : profile_fields()) {
      if (f.field != &SystemProfile::password) names.insert(field_option(f.name));
    }
    return names;
  }();
  return options;
}

MaybeFailure parse_command_line(const std::vector<std::string>& arguments, CommandLine& out) {
  // Clears what an earlier parse left; after a Failure, out keeps what was read before the error.
  out = CommandLine{};
  bool options_ended = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // The size test keeps a lone "-" or an empty argument out of the option handling.
    if (options_ended || argument.size() < 2 || argument[0] != '-') {
      if (out.command.empty()) {
        out.command = argument;
      } else {
        out.operands.push_back(argument);
      }
      continue;
    }
    if (argument == "--") {
      options_ended = true;
      continue;
    }
    if (argument == "-h") {
      out.flags.insert("help");
      continue;
    }
    if (argument.compare(0, 2, "--") != 0) return Failure{"unknown option " + argument};
    // Only the first '=' divides: "--config=a=b" gives the name "config" and the value "a=b".
    const std::size_t equals = argument.find('=');
    const std::string name =
        argument.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
    if (kFlags.count(name) != 0) {
      if (equals != std::string::npos) return Failure{"--" + name + " takes no value"};
      out.flags.insert(name);
      continue;
    }
    if (value_options().count(name) == 0) return Failure{"unknown option --" + name};
    if (out.values.count(name) != 0) return Failure{"--" + name + " is given twice"};
    if (equals != std::string::npos) {
      out.values[name] = argument.substr(equals + 1);
    } else if (i + 1 < arguments.size()) {
      // The next argument is taken whatever it looks like, so "--config --force" sets config to
      // "--force" and no flag.
      out.values[name] = arguments[++i];
    } else {
      return Failure{"--" + name + " needs a value"};
    }
  }
  return std::nullopt;
}

}  // namespace kolvameno::tool
