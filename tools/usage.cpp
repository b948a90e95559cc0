/*
 * Holds the command line tool's help texts and the small helpers that choose among them or report
 * an error. A command name links the parts: is_command tells whether a name is one of the working
 * commands, print_help turns a name into its text, and bad_use puts the name into a hint that
 * leads the user back to that text. The two error helpers write to the error stream of the ToolIo
 * they are given and return an exit code, so a caller can report and leave in one statement.
 * Nothing here ends the process or keeps state between calls.
 */
#include "tools/commands.h"

namespace kolvameno::tool {

namespace {

// The compiler joins the adjacent literals into one string, so each line needs its own \n; without
// it two lines of help would run together. The program name and the exit codes are typed out here,
// while the functions below use kToolName, kExitUsage and kExitFailed, so a change to those
// constants has to be repeated in this text by hand.
constexpr const char* kToolHelp =
    "Usage: kolvameno-profile [--config FILE] COMMAND [ARGUMENTS]\n"
    "\n"
    "Writes and checks the system profiles of the Kolvameno sensor.\n"
    "\n"
    "Commands:\n"
    "  new FILE OPTIONS   write a new profile; the password is read from standard input\n"
    "  scramble           read a password from standard input and print its stored form\n"
    "  check FILE         read a profile as the sensor does and tell whether it accepts it\n"
    "  try NAME [TEXT]    make one check as the sensor beside this program would, and show\n"
    "                     step by step what it finds\n"
    "  help [COMMAND]     show this help, or the help of a command\n"
    "\n"
    "Options:\n"
    "  --config FILE      take the settings (PasswordKey) from FILE instead of the\n"
    "                     Kolvameno.cfg beside this program (not for try)\n"
    "  --help, -h         show this help, or the help of a command\n"
    "  --version          show the version\n"
    "\n"
    "On a terminal the password is asked twice without echo; otherwise it is the first\n"
    "line of standard input. The tool never prints a password in clear.\n"
    "Exit codes: 0 done, 1 refused or failed, 2 bad use.\n";

// The limits quoted here, such as 60 characters for a value or 2 to 16 for the password, are plain
// text and not taken from constants, so they must be changed together with the rules they
// describe. The gateway rule works by addition: sapgw00 means port 3300 and sapgw15 means port
// 3315.
constexpr const char* kNewHelp =
    "Usage: kolvameno-profile new FILE --extcompany TEXT --destination TEXT --client NNN\n"
    "         --user TEXT --language CODE --mode R/3|R/2 --hostname HOST --sysnr NN\n"
    "         --gwhost HOST --gwservice SERVICE [--force] [--config FILE]\n"
    "\n"
    "Writes a complete system profile to FILE: one line per field, the label, one blank\n"
    "and the value, the password in stored form. Every field is required, as the sensor\n"
    "requires it, also one that the system's connection does not use. A value has at\n"
    "most 60 characters and no line break; an option's value may also be given as\n"
    "--option=TEXT.\n"
    "\n"
    "  --extcompany TEXT    free text, such as the company (at least 2 characters)\n"
    "  --destination TEXT   the SAP system ID or RFC destination, such as PRD (at least 3\n"
    "                       characters): it names the system in the result, and a file\n"
    "                       SapRfc.<destination> in the sensor's working directory\n"
    "  --client NNN         the logon client: three digits, such as 100\n"
    "  --user TEXT          the logon user (at least 2 characters), taken in capitals\n"
    "  --language CODE      the logon language: the two-letter ISO code (such as EN or DE)\n"
    "                       or the SAP code of one character (E or D)\n"
    "  --mode R/3|R/2       R/3: log on to the application server --hostname, --sysnr;\n"
    "                       R/2: through the gateway --gwhost, --gwservice (not with the\n"
    "                       library's NwRfc backend)\n"
    "  --hostname HOST      the application server: host name or address, no blank\n"
    "  --sysnr NN           its system number: two digits, such as 00\n"
    "  --gwhost HOST        the gateway host, no blank: as a rule the application server\n"
    "  --gwservice SERVICE  the gateway service: sapgwNN (port 3300 + NN, such as sapgw00)\n"
    "                       or a port number (1 to 65535)\n"
    "  --force              replace FILE when it exists (otherwise it is left alone)\n"
    "\n"
    "The password has 2 to 16 characters. Nothing is written when a value is refused.\n";

// The password range is repeated from the help of new, so both texts have to change together. The
// escaped quotes keep the blank after the colon visible, since the stored form begins only after
// it.
constexpr const char* kScrambleHelp =
    "Usage: kolvameno-profile scramble [--config FILE]\n"
    "\n"
    "Reads a password (2 to 16 characters) from standard input and prints its stored form,\n"
    "the 24 characters that follow \"Password...: \" in a profile. The form is 8-bit text:\n"
    "redirect it into a file rather than copying it from a terminal.\n";

// Exit code 1 here covers a profile that was read but refused, which matches the general list in
// kToolHelp.
constexpr const char* kCheckHelp =
    "Usage: kolvameno-profile check FILE [--config FILE]\n"
    "\n"
    "Reads FILE with the sensor's own reader (as the single run reads it), prints the\n"
    "fields in quotes (the password masked), then the sensor's verdict: the error it would\n"
    "report, naming the file's base name, or an OK line. Exits with 1 when the sensor\n"
    "would refuse the profile.\n";

// Promises exit code 0 under two conditions at once in an XML output mode: the check succeeded and
// its result is readable. A successful check with unreadable output therefore counts as 1.
constexpr const char* kTryHelp =
    "Usage: kolvameno-profile try NAME [PARAMETER TEXT]\n"
    "\n"
    "Makes one check as the sensor beside this program makes it when PRTG starts it with\n"
    "NAME and the PARAMETER TEXT (one or two arguments, as the sensor takes them; such as\n"
    "try SAP1 TRANID=SU01): with the same Kolvameno.cfg and Rfc32.cfg, the same rules\n"
    "that find the profile from the working directory, the same logon. Run it beside the\n"
    "sensor, from the directory the probe starts the sensor in. It shows step by step:\n"
    "\n"
    "  the settings read, the library's backend and SDK;\n"
    "  every path tried for the profile, and the one used;\n"
    "  the per-destination file SapRfc.<destination> in the working directory (and one\n"
    "  beside the sensor, which the sensor does not read);\n"
    "  the logon, the call and the logoff with their times, and on a failure the\n"
    "  library's reason;\n"
    "  what the check printed, and whether PRTG reads it: one well-formed XML document\n"
    "  <Prtg> in UTF-8, with nothing outside it.\n"
    "\n"
    "Exits with 0 only when the check succeeded and, in an XML output mode, PRTG reads its\n"
    "result; with 1 otherwise.\n";

}  // namespace

// The comparison is exact and case-sensitive, so "New" or an empty name gives false. "help" is
// left out although kToolHelp lists it, so a caller has to handle it separately. A new command
// must be added here, in print_help and in the list in kToolHelp; the compiler does not notice if
// one is forgotten.
bool is_command(const std::string& name) {
  return name == "new" || name == "scramble" || name == "check" || name == "try";
}

// The caller picks the stream, so the same text can go to normal or error output. The texts end in
// a newline already, so none is added.
void print_help(std::ostream& out, const std::string& command) {
  if (command == "new") {
    out << kNewHelp;
  } else if (command == "scramble") {
    out << kScrambleHelp;
  } else if (command == "check") {
    out << kCheckHelp;
  } else if (command == "try") {
    out << kTryHelp;
  } else {
    // An empty name, "help" and an unknown name all end here and get the general text, without an
    // error. Code that wants to reject an unknown name must ask is_command first.
    out << kToolHelp;
  }
}

// For a wrong command line, as opposed to a failure while doing the work. The message should come
// without a final newline, as one is added here.
int bad_use(ToolIo& io, const std::string& command, const std::string& message) {
  // The parentheses are needed because << binds tighter than ?:. The blank belongs to the command,
  // so "check" gives "check --help" after the tool name, and an empty command gives just "--help"
  // with no double blank.
  io.err << kToolName << ": " << message << "\n"
         << "Try '" << kToolName << (command.empty() ? "" : " " + command) << " --help'.\n";
  return kExitUsage;
}

// For a request that was understood but refused or failed: it prints no help hint, since the usage
// was not the problem, and its exit code lets scripts tell the two cases apart.
int refuse(ToolIo& io, const std::string& message) {
  io.err << kToolName << ": " << message << "\n";
  return kExitFailed;
}

}  // namespace kolvameno::tool
