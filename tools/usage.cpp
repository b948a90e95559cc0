#include "tools/commands.h"

namespace kolvameno::tool {

namespace {

constexpr const char* kToolHelp =
    "Usage: kolvameno-profile [--config FILE] COMMAND [ARGUMENTS]\n"
    "\n"
    "Writes and checks the system profiles of the Kolvameno sensor.\n"
    "\n"
    "Commands:\n"
    "  new FILE OPTIONS   write a new profile; the password is read from standard input\n"
    "  scramble           read a password from standard input and print its stored form\n"
    "  check FILE         read a profile as the sensor does and tell whether it accepts it\n"
    "  help [COMMAND]     show this help, or the help of a command\n"
    "\n"
    "Options:\n"
    "  --config FILE      take the settings (PasswordKey) from FILE instead of the\n"
    "                     Kolvameno.cfg beside this program\n"
    "  --help, -h         show this help, or the help of a command\n"
    "  --version          show the version\n"
    "\n"
    "On a terminal the password is asked twice without echo; otherwise it is the first\n"
    "line of standard input. The tool never prints a password in clear.\n"
    "Exit codes: 0 done, 1 refused or failed, 2 bad use.\n";

constexpr const char* kNewHelp =
    "Usage: kolvameno-profile new FILE --extcompany TEXT --destination TEXT --client TEXT\n"
    "         --user TEXT --language TEXT --mode TEXT --hostname TEXT --sysnr TEXT\n"
    "         --gwhost TEXT --gwservice TEXT [--force] [--config FILE]\n"
    "\n"
    "Writes a complete system profile to FILE: one line per field, the label, one blank\n"
    "and the value, the password in stored form. Every field is required, as the sensor\n"
    "requires it. A value may have at most 60 characters and at least the field's minimum\n"
    "(Extcompany 2, Destination 3, Client 3, User 2, Language 1, Mode 3, Hostname 2,\n"
    "Sysnr 2, Gwhost 2, Gwservice 2) and no line break. The password has 2 to 16\n"
    "characters. An option's value may also be given as --option=TEXT.\n"
    "\n"
    "  --force            replace FILE when it exists (otherwise it is left alone)\n"
    "\n"
    "Nothing is written when a value is refused.\n";

constexpr const char* kScrambleHelp =
    "Usage: kolvameno-profile scramble [--config FILE]\n"
    "\n"
    "Reads a password (2 to 16 characters) from standard input and prints its stored form,\n"
    "the 24 characters that follow \"Password...: \" in a profile. The form is 8-bit text:\n"
    "redirect it into a file rather than copying it from a terminal.\n";

constexpr const char* kCheckHelp =
    "Usage: kolvameno-profile check FILE [--config FILE]\n"
    "\n"
    "Reads FILE with the sensor's own reader (as the single run reads it), prints the\n"
    "fields in quotes (the password masked), then the sensor's verdict: the error it would\n"
    "report, naming the file's base name, or an OK line. Exits with 1 when the sensor\n"
    "would refuse the profile.\n";

}  // namespace

bool is_command(const std::string& name) {
  return name == "new" || name == "scramble" || name == "check";
}

void print_help(std::ostream& out, const std::string& command) {
  if (command == "new") {
    out << kNewHelp;
  } else if (command == "scramble") {
    out << kScrambleHelp;
  } else if (command == "check") {
    out << kCheckHelp;
  } else {
    out << kToolHelp;
  }
}

int bad_use(ToolIo& io, const std::string& command, const std::string& message) {
  io.err << kToolName << ": " << message << "\n"
         << "Try '" << kToolName << (command.empty() ? "" : " " + command) << " --help'.\n";
  return kExitUsage;
}

int refuse(ToolIo& io, const std::string& message) {
  io.err << kToolName << ": " << message << "\n";
  return kExitFailed;
}

}  // namespace kolvameno::tool
