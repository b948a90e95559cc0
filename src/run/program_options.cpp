/*
 * Answers the calls that ask about the program instead of starting a check. run_sensor tries
 * program_option before it reads the command line; a recognised option leads to version_text or
 * help_text, whose result is printed with exit code 0, and no value lets the check go on. The help
 * is joined from two constant texts around one line that is formed at run time.
 */
#include "run/program_options.h"

#include "base/version.h"
#include "rfc32.h"
#include "run/run_state.h"

namespace kolvameno {

namespace {

constexpr const char* kCommandLine =
    "Usage: kolvameno PROFILE [PARAMETER TEXT]\n"
    "       kolvameno --version | --help | /?\n"
    "\n"
    "One check of an SAP system, as PRTG Network Monitor starts it (EXE/XML custom sensor):\n"
    "logs on over RFC, starts a transaction, logs off and prints the times as the channels\n"
    "of one result document on standard output.\n"
    "\n"
    "PROFILE         the system profile: SAP1 reads SAP1.P00 (a name with an extension of\n"
    "                three characters is taken as it is); GLOBAL selects the global listing\n"
    "                SAP Dravilon.Gbl, the first word of the parameter text its key\n"
    "PARAMETER TEXT  the second and the third argument, joined with one blank; its keywords\n"
    "                count in any letter case:\n"
    "  TRANID=code     the transaction to start\n"
    "  ,START          start it with mode Y instead of N\n"
    "  ITEM=name       item run: one measurement for each system of Dravilon.Prf (':' stands\n"
    "                  for a blank: ITEM=Response:Time)\n"
    "  ,HOST=name      log on to this host instead of the profile's\n"
    "  ,NO=nn          log on with this system number instead of the profile's\n"
    "  CH=n            output mode Ferrask: the value of channel n alone\n"
    "  # @ $ %         progress lines besides the result, for a check by hand; '@' also takes\n"
    "                  the profile where the command line names it\n"
    "\n";

// Follows the heading that help_text forms, so its first line is already an entry of that list.
constexpr const char* kSettingsFiles =
    "  Kolvameno.cfg   the sensor's settings: OutputMode, PasswordKey, Strict, Drive.C to\n"
    "                  Drive.Z (POSIX only)\n"
    "  Rfc32.cfg       the RFC library's: Backend (Simulator or NwRfc), NwRfcLibrary,\n"
    "                  ConnectTimeoutMs, CallTimeoutMs\n"
    "Both are optional; kolvameno-profile try PROFILE [PARAMETER TEXT], run beside the\n"
    "sensor, makes one check and shows step by step what it finds.\n"
    "\n"
    "Exit codes: 0 the check succeeded (or an item run ended), 1 the RFC library reported an\n"
    "error, 2 any other failure, reported as an error document with a numbered message.\n";

}  // namespace

std::optional<ProgramOption> program_option(const std::vector<std::string>& arguments) {
  // front() needs an element; without one the check goes on and reports the missing profile name.
  if (arguments.empty()) return std::nullopt;
  const std::string& first = arguments.front();
  // Compared exactly: "--Version" is no option and goes on as a profile name, "--Version.P00".
  if (first == "--version") return ProgramOption::Version;
  if (first == "--help" || first == "/?") return ProgramOption::Help;
  return std::nullopt;
}

std::string version_text() {
  const char* library = RfcLibraryDescription();
  // The std::string comes first because two C strings cannot be added; a null description leaves
  // just the first line.
  return std::string(kProgramName) + " " + kVersionText + ", build " + kVersion + "\n" +
         (library != nullptr ? library : "");
}

std::string help_text(const std::string& program_directory) {
  const std::string where = program_directory.empty()
                                ? "beside this program (whose directory cannot be found)"
                                : "from the directory of this program, " + program_directory;
  // The parentheses form a std::string first; without them two pointers would be added, which does
  // not compile.
  return kCommandLine + ("Settings files, read " + where + ":\n") + kSettingsFiles;
}

}  // namespace kolvameno
