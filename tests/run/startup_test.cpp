/*
 * Checks how the argument list becomes run state, a profile request or one of the program's own
 * options. The fixture's read() returns the CommandLine, which carries the directory part, while
 * the profile name, item mode and parameter text land in the global run_state(), so most checks
 * look at both. Because that state is shared, the fixture resets it before and after each of its
 * tests. The ProgramOptions tests do without the fixture and call program_option, run_sensor and
 * help_text directly, looking at captured output and at the events the scripted library recorded.
 */
#include "run/startup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/platform/installation.h"
#include "config/sensor_listing.h"
#include "run/program_options.h"
#include "run/run_state.h"
#include "support/captured_report.h"
#include "support/fake_rfc32.h"

namespace kolvameno {
namespace {

class CommandLineReading : public ::testing::Test {
 protected:
  void SetUp() override {
    fake_rfc::reset();  // the sensor's code is linked with the scripted library
    reset_run_state();
  }
  void TearDown() override { reset_run_state(); }

  // Expects the reading to succeed, but a failure does not stop the test: EXPECT is not fatal, and
  // the line comes back as far as it was filled. A further call overwrites what the last one put
  // into run_state(), so check the state before reading again.
  CommandLine read(const std::vector<std::string>& arguments) {
    CommandLine line;
    const MaybeFailure failure = read_command_line(arguments, line);
    EXPECT_FALSE(failure) << (failure ? failure->message : "");
    return line;
  }
};

TEST_F(CommandLineReading, NoArgumentIsError1001) {
  CommandLine line;
  const MaybeFailure failure = read_command_line({}, line);
  // Fatal on purpose: the message may only be looked at once a failure is known to be there.
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->message, "Error 1001: Parameter for Profile-Name is missing !");
}

TEST_F(CommandLineReading, ProfileNamesAndDirectoryParts) {
  struct Case {
    std::string argument;
    std::string directory_part;
    std::string profile_name;
    bool item_mode;
  };
  const Case cases[] = {
      {"SAP1", "", "SAP1.P00", false},
      {"SAP1.P01", "", "SAP1.P01", false},
      {"LIST.TXT", "", "LIST.TXT", false},
      {"REPORT.TXT", "", "REPORT.TXT", false},
      {"ABC", "", "ABC.P00", false},
      {"A.B", "", "A.B.P00", false},
      {"AB", "", "AB.P00", false},
      {"", "", ".P00", false},
      {"C:\\Sensors\\SAP1", "C:\\Sensors\\", "SAP1.P00", false},
      {"\\SAP1", "", "\\SAP1.P00", false},  // a backslash in first position stays in the name
      {"\\x\\SAP1", "\\x\\", "SAP1.P00", false},
      {"GLOBAL", "", "SAP Dravilon.Gbl", true},
      {"global", "", "SAP Dravilon.Gbl", true},
      {"Global.P00", "", "SAP Dravilon.Gbl", true},
      {"C:\\x\\global.p00", "C:\\x\\", "SAP Dravilon.Gbl", true},
      {"GLOBAL.P01", "", "GLOBAL.P01", false},
      {"MYGLOBAL", "", "MYGLOBAL.P00", false},
      // Names of any length are kept whole, never cut into the name of another file.
      {std::string(100, 'n'), "", std::string(100, 'n') + ".P00", false},
  };
  for (const Case& c : cases) {
    // The second argument holds no ITEM=, which would set the profile name and item mode itself
    // and hide what the first argument does.
    const CommandLine line = read({c.argument, "TRANID=SU01"});
    EXPECT_EQ(line.directory_part, c.directory_part) << c.argument;
    EXPECT_EQ(run_state().profile_name, c.profile_name) << c.argument;
    EXPECT_EQ(run_state().item_mode, c.item_mode) << c.argument;
  }
}

TEST_F(CommandLineReading, ParameterTextFromTheSecondAndThirdArgument) {
  // Two arguments are joined by one blank and the fourth is dropped. run_parameters is the
  // upper-cased form, raw_parameters keeps the letters as typed, and second_argument leaves out
  // the joined x.
  read({"SAP1", "TRANID=SU01", "x", "ignored"});
  EXPECT_EQ(run_state().run_parameters, "TRANID=SU01 X");
  EXPECT_EQ(run_state().raw_parameters.text(), "TRANID=SU01 x");
  EXPECT_EQ(run_state().second_argument, "TRANID=SU01");
  EXPECT_EQ(run_state().profile_name, "SAP1.P00");
  EXPECT_FALSE(run_state().console_echo);

  // A second reading in the same test: the texts of the first must not survive when the arguments
  // are missing.
  read({"SAP1"});
  EXPECT_EQ(run_state().run_parameters, "");
  EXPECT_EQ(run_state().second_argument, "");

  read({"SAP1", "tranid=sm50,start äö"});  // only a to z are upper-cased
  EXPECT_EQ(run_state().run_parameters, "TRANID=SM50,START äö");
}

TEST_F(CommandLineReading, ItemKeyword) {
  struct Case {
    std::vector<std::string> arguments;
    std::string item_name;
  };
  // The keyword is found in either case and anywhere in the text, while the name keeps its
  // letters. A colon stands for a blank, so A:B gives "A B", and neither text after a comma nor
  // the third argument joins the name. An empty name still means item mode, and 120 characters are
  // cut to 90.
  const Case cases[] = {
      {{"SAP1", "item=RFC-Open:Time,TRANID=SM50"}, "RFC-Open Time"},
      {{"SAP1", "ITEM=A:B", "C"}, "A B"},
      {{"x", "TRANID=SU01 ITEM=Response:Time"}, "Response Time"},
      {{"x", "ITEM="}, ""},
      {{"x", "ITEM=" + std::string(120, 'i')}, std::string(90, 'i')},
  };
  for (const Case& c : cases) {
    const CommandLine line = read(c.arguments);
    EXPECT_TRUE(run_state().item_mode) << c.arguments[1];
    EXPECT_EQ(run_state().item_name, c.item_name) << c.arguments[1];
    EXPECT_EQ(run_state().profile_name, "Dravilon.Prf") << c.arguments[1];
    EXPECT_EQ(line.directory_part, "") << c.arguments[1];
  }
  // The first argument has no further effect, not even its directory part.
  const CommandLine line = read({"C:\\Sensors\\GLOBAL", "ITEM=x"});
  EXPECT_EQ(line.directory_part, "");
  EXPECT_EQ(run_state().profile_name, "Dravilon.Prf");
}

// Every mark echoes; '@' alone marks a trial from a console.
TEST_F(CommandLineReading, ConsoleEchoMarks) {
  struct Case {
    const char* parameters;
    bool echo;
    bool trial;
  };
  // A mark counts alone, in front of other text or behind it. With '#' and '@' together the trial
  // still holds.
  const Case cases[] = {
      {"TRANID=SU01", false, false}, {"$", true, false},  {"TRANID=SU01#", true, false},
      {"@", true, true},             {"%x", true, false}, {"", false, false},
      {"TRANID=SU01 # @", true, true},
  };
  for (const auto& [parameters, echo, trial] : cases) {
    read({"SAP1", parameters});
    EXPECT_EQ(run_state().console_echo, echo) << parameters;
    EXPECT_EQ(run_state().console_trial, trial) << parameters;
    EXPECT_FALSE(run_state().item_mode) << parameters;
    EXPECT_EQ(run_state().profile_name, "SAP1.P00");
  }
}

TEST_F(CommandLineReading, StartupLineAndAFreshState) {
  // Leftovers set by hand: the reading below must clear all three, although its only argument
  // mentions none of them.
  run_state().console_echo = true;
  run_state().item_name = "old";
  run_state().profile_directory = "old\\";
  // Lower bound for the start time; the upper one is read after the call. Both comparisons allow
  // equality, as two readings may fall on the same tick.
  const platform::ClockReading before = platform::clock_reading();
  read({"SAP1"});
  // The start-up time is the clock at start-up, whenever the line is printed.
  EXPECT_GE(run_state().started_at, before);
  EXPECT_LE(run_state().started_at, platform::clock_reading());
  const std::string& line = startup_line();
  // The time varies, so the line is compared in pieces: hours at 2 and 3, a colon at 4, minutes at
  // 5 and 6, a colon at 7, seconds at 8 and 9, fixed text from 10. The length comes first and is
  // fatal, because the indexing below relies on it.
  ASSERT_EQ(line.size(), std::string("* hh:mm:ss SAP Kolvameno Vers 4.3 / 29.08.22").size());
  EXPECT_EQ(line.substr(0, 2), "* ");
  EXPECT_EQ(line[4], ':');
  EXPECT_EQ(line[7], ':');
  EXPECT_EQ(line.substr(10), " SAP Kolvameno Vers 4.3 / 29.08.22");
  EXPECT_FALSE(run_state().console_echo);
  EXPECT_EQ(run_state().item_name, "");
  EXPECT_EQ(run_state().profile_directory, "");
}

TEST_F(CommandLineReading, ProfileIsLookedForInTheCustomSensorDirectoryOnlyInPrtgMode) {
  struct Case {
    OutputMode mode;
    const char* parameters;
    bool in_custom_sensor_directory;
  };
  // ExeXml alone is not enough: '@' makes the run a console trial and takes the custom directory
  // away again, whereas '#' only echoes and leaves it.
  const Case cases[] = {
      {OutputMode::ExeXml, "TRANID=SU01", true},  {OutputMode::ExeXml, "TRANID=SU01 @", false},
      {OutputMode::ExeXml, "TRANID=SU01 #", true}, {OutputMode::Mirvale, "TRANID=SU01", false},
      {OutputMode::Dunmoric, "", false},          {OutputMode::Ferrask, "", false},
      {OutputMode::Lobrine, "", false},
  };
  for (const Case& c : cases) {
    const CommandLine line = read({"C:\\Sensors\\SAP1", c.parameters});
    const ProfileRequest request = profile_request(run_state(), line, c.mode);
    EXPECT_EQ(request.in_custom_sensor_directory, c.in_custom_sensor_directory)
        << output_mode_name(c.mode) << " " << c.parameters;
    EXPECT_EQ(request.directory_part, "C:\\Sensors\\");
    EXPECT_EQ(request.profile_name, "SAP1.P00");
    EXPECT_EQ(request.size_limit, platform::kTextFileLimit);
  }
  // A listing is allowed the size of a million entries.
  const CommandLine line = read({"GLOBAL", "STORE"});
  // GLOBAL selects the listing instead of a profile, so the larger limit replaces kTextFileLimit.
  EXPECT_EQ(profile_request(run_state(), line, OutputMode::ExeXml).size_limit,
            kListingSizeLimit);
}

// The program's own options: only as the first argument and only so spelt; anything else
// there is a profile name.
TEST(ProgramOptions, OnlyTheFirstArgumentSoSpelt) {
  struct Case {
    std::vector<std::string> arguments;
    std::optional<ProgramOption> option;
  };
  // The comparison is exact: capitals, a trailing blank or a short form make the word a profile
  // name. An empty list must give no option.
  const Case cases[] = {
      {{"--version"}, ProgramOption::Version},
      {{"--help"}, ProgramOption::Help},
      {{"/?"}, ProgramOption::Help},
      {{"--version", "TRANID=SU01"}, ProgramOption::Version},
      {{"SAP1", "--version"}, std::nullopt},
      {{"--VERSION"}, std::nullopt},
      {{"-h"}, std::nullopt},
      {{"/h"}, std::nullopt},
      {{"--help "}, std::nullopt},
      {{}, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(program_option(c.arguments), c.option)
        << (c.arguments.empty() ? "(none)" : c.arguments.front());
  }
}

// The version names the backend in the library's words, and the sensor does nothing else:
// no settings, no profile, no connection.
TEST(ProgramOptions, VersionAndHelpPrintAndEndWithZero) {
  // Without the fixture the library has to be reset here, or events of an earlier test would be
  // counted below.
  fake_rfc::reset();
  fake_rfc::script().library_description = "Backend: NwRfc\nSDK: 7.50 patch level 5\n";
  kvtest::CapturedOutput version;
  EXPECT_EQ(run_sensor({"--version"}, version), 0);
  // The library's description is printed as it comes, with its own line end and nothing after it.
  EXPECT_EQ(version.out, std::string("Kolvameno Vers 4.3 / 29.08.22, build ") + KV_VERSION +
                             "\nBackend: NwRfc\nSDK: 7.50 patch level 5\n");
  EXPECT_EQ(version.err, "");
  EXPECT_EQ(fake_rfc::record().events, std::vector<std::string>{"RfcLibraryDescription"});

  // The record is not reset between the two runs, so the one event left by the version run is the
  // baseline for the count at the end.
  kvtest::CapturedOutput help;
  EXPECT_EQ(run_sensor({"/?"}, help), 0);
  // rfind from position 0 can match only at the very start, so a result of 0 means the help begins
  // with this line.
  EXPECT_EQ(help.out.rfind("Usage: kolvameno PROFILE [PARAMETER TEXT]\n", 0), 0u) << help.out;
  EXPECT_NE(help.out.find("Settings files, read from the directory of this program, " +
                          platform::executable_directory() + ":\n"),
            std::string::npos)
      << help.out;
  EXPECT_EQ(fake_rfc::record().events.size(), 1u);  // the help asks the library nothing
}

TEST(ProgramOptions, HelpWithoutTheProgramsDirectory) {
  // The directory is passed in, so an empty one can play the failed lookup without having to
  // provoke it.
  EXPECT_NE(help_text("").find("Settings files, read beside this program (whose directory "
                               "cannot be found):\n"),
            std::string::npos);
}

}  // namespace
}  // namespace kolvameno
