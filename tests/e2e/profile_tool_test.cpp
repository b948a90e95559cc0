// The profile tool as people use it: a profile written by kolvameno-profile, checked by it
// and read by the sensor, all with the PasswordKey of the installation's Kolvameno.cfg.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "e2e/harness.h"
#include "e2e/sapsim_process.h"

namespace kolvameno::e2e {
namespace {

constexpr const char* kTool = "kolvameno-profile";
constexpr const char* kMade = "made/SAP1.P00";
constexpr const char* kSensorProfile =
    "C:\\Program Files\\PRTG Network Monitor\\Custom Sensors\\ExeXml\\SAP1.P00";

// No system listens on port 3399 of the loopback: the sensor gets past the profile and fails
// to log on.
std::vector<std::string> new_arguments(const std::string& file) {
  return {"new",          file,    "--extcompany", "ACME",      "--destination", "PRD",
          "--client",     "100",   "--user",       "monitor",   "--language",    "E",
          "--mode",       "R/3",   "--hostname",   "127.0.0.1", "--sysnr",       "99",
          "--gwhost",     "127.0.0.1", "--gwservice", "sapgw99"};
}

RunOptions input(const std::string& text) {
  RunOptions options;
  options.input = text;
  return options;
}

// A site key: the built-in key's properties kept, its first byte differing in the high bit,
// so a form of the built-in key never has a header of digits under it.
constexpr const char* kSiteKey =
    "PasswordKey=27A2ADA9A4ABA1AEA5A3ACA8A6C39EF18BD6E497BACD85F892DBE98FB49CC7EB\n";

class ProfileTool : public ::testing::Test {
 protected:
  // The tool writes below the working directory (a relative path means the same natively and
  // under Wine, and the sensor does not look there); the profile is then put where the sensor
  // looks for it, byte for byte.
  void SetUp() override { install_.write_file("made/.keep", ""); }
  void install_profile() {
    const std::optional<std::string> written = install_.read_file(kMade);
    ASSERT_TRUE(written);
    install_.write_file(kSensorProfile, *written);
  }

  Installation install_;
};

TEST_F(ProfileTool, NewThenCheck) {
  const RunResult made = install_.run(kTool, new_arguments("SAP1.P00"), input("s3cret pw\n"));
  EXPECT_EQ(made.exit_code, 0) << made.err;
  EXPECT_EQ(made.out, install_.console("Wrote the profile SAP1.P00\n"));
  EXPECT_EQ(made.err, "");
  const std::optional<std::string> file = install_.read_file("SAP1.P00");
  ASSERT_TRUE(file);
  EXPECT_EQ(file->find("s3cret"), std::string::npos);

  const RunResult checked = install_.run(kTool, {"check", "SAP1.P00"});
  EXPECT_EQ(checked.exit_code, 0) << checked.err;
  EXPECT_EQ(checked.out, install_.console("Extcompany.: \"ACME\"\n"
                                          "Destination: \"PRD\"\n"
                                          "Client.....: \"100\"\n"
                                          "User.......: \"MONITOR\"\n"
                                          "Password...: ********\n"
                                          "Language...: \"E\"\n"
                                          "Mode.......: \"R/3\"\n"
                                          "Hostname...: \"127.0.0.1\"\n"
                                          "Sysnr......: \"99\"\n"
                                          "Gwhost.....: \"127.0.0.1\"\n"
                                          "Gwservice..: \"sapgw99\"\n"
                                          "OK: the sensor accepts the profile SAP1.P00\n"));
}

TEST_F(ProfileTool, CheckGivesTheSensorsErrorsAndExitsNonZero) {
  install_.write_file("Short.P00", "User.......: monitor\r\nPassword...: 12345678901234567890123\r\n");
  const RunResult checked = install_.run(kTool, {"check", "Short.P00"});
  EXPECT_EQ(checked.exit_code, 1);
  EXPECT_NE(checked.out.find(install_.console(
                "\nError 1004: Invalid Password in Profile Short.P00 found...\n")),
            std::string::npos)
      << checked.out;
}

TEST_F(ProfileTool, ScrambledFormPastedIntoAProfileIsAccepted) {
  const RunResult scrambled = install_.run(kTool, {"scramble"}, input("s3cret pw\n"));
  ASSERT_EQ(scrambled.exit_code, 0) << scrambled.err;
  const std::string line_end = install_.console("\n");
  ASSERT_EQ(scrambled.out.size(), 24 + line_end.size());
  EXPECT_EQ(scrambled.out.substr(24), line_end);
  install_.write_file("Pasted.P00", "Extcompany.: ACME\nDestination: PRD\nClient.....: 100\n"
                                    "User.......: monitor\nPassword...: " +
                                        scrambled.out.substr(0, 24) +
                                        "\nLanguage...: E\nMode.......: R/3\n"
                                        "Hostname...: h1\nSysnr......: 00\nGwhost.....: g1\n"
                                        "Gwservice..: s1\n");
  EXPECT_EQ(install_.run(kTool, {"check", "Pasted.P00"}).exit_code, 0);
}

// The sensor reads what the tool wrote: past every profile error, on to the logon.
TEST_F(ProfileTool, TheSensorReadsTheToolsProfile) {
  ASSERT_EQ(install_.run(kTool, new_arguments(kMade), input("s3cret pw\n")).exit_code, 0);
  install_profile();
  const RunResult sensed = install_.sensor({"SAP1", "TRANID=SU01"});
  EXPECT_EQ(sensed.out.find("Error 100"), std::string::npos) << sensed.out;
  EXPECT_NE(sensed.out.find("Error 1011: RFC-Open for PRD failed !"), std::string::npos)
      << sensed.out;
}

// Tool and sensor beside each other read the same Kolvameno.cfg, so they agree on the key;
// a profile written with another key is refused by the sensor.
TEST_F(ProfileTool, ToolAndSensorShareThePasswordKey) {
  std::vector<std::string> arguments = new_arguments(kMade);
  arguments.push_back("--force");
  ASSERT_EQ(install_.run(kTool, arguments, input("s3cret pw\n")).exit_code, 0);
  install_profile();

  install_.write_settings(kSiteKey);
  EXPECT_EQ(install_.sensor({"SAP1", "TRANID=SU01"}).out,
            install_.console(
                error_document("Error 1004: Invalid Password in Profile SAP1.P00 found...")));
  EXPECT_EQ(install_.run(kTool, {"check", kMade}).exit_code, 1);

  ASSERT_EQ(install_.run(kTool, arguments, input("s3cret pw\n")).exit_code, 0);
  EXPECT_EQ(install_.run(kTool, {"check", kMade}).exit_code, 0);
  install_profile();
  const RunResult sensed = install_.sensor({"SAP1", "TRANID=SU01"});
  EXPECT_EQ(sensed.out.find("Error 100"), std::string::npos) << sensed.out;
}

// The whole chain: the password typed into the tool is the one the simulated system accepts.
TEST_F(ProfileTool, TheSensorLogsOnWithThePasswordGivenToTheTool) {
  SapsimProcess sim("[system PRD]\nlogon = 100 MONITOR S3cret-Pw!\n"
                    "[transaction PRD SU01]\noutcome = success\n");
  std::vector<std::string> arguments = new_arguments(kMade);
  arguments.back() = std::to_string(sim.port("PRD"));  // --gwservice
  arguments.push_back("--force");

  ASSERT_EQ(install_.run(kTool, arguments, input("S3cret-Pw!\n")).exit_code, 0);
  install_profile();
  const RunResult good = install_.sensor({"SAP1", "TRANID=SU01"});
  EXPECT_EQ(good.exit_code, 0) << good.out;

  ASSERT_EQ(install_.run(kTool, arguments, input("S3cret-Pw?\n")).exit_code, 0);
  install_profile();
  const RunResult refused = install_.sensor({"SAP1", "TRANID=SU01"});
  EXPECT_EQ(refused.exit_code, 2);
  EXPECT_NE(refused.out.find("Error 1011: RFC-Open for PRD failed !"), std::string::npos)
      << refused.out;
}

// A logon language is a two-letter ISO code or an SAP code of one character; the help of new
// says so, and what each field means.
TEST_F(ProfileTool, ALanguageOfMoreThanTwoCharactersIsRefused) {
  std::vector<std::string> arguments = new_arguments(kMade);
  arguments[11] = "ENGLISH";  // --language
  const RunResult refused = install_.run(kTool, arguments, input("s3cret pw\n"));
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_NE(refused.err.find("Language \"ENGLISH\" is no logon language: give the two-letter "
                             "ISO code (such as EN) or the SAP code of one character (such as E)"),
            std::string::npos)
      << refused.err;
  EXPECT_FALSE(install_.read_file(kMade));

  const RunResult help = install_.run(kTool, {"new", "--help"});
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_NE(help.out.find(install_.console(
                "  --language CODE      the logon language: the two-letter ISO code (such as EN "
                "or DE)\n")),
            std::string::npos)
      << help.out;
}

// kolvameno-profile try: one check as the sensor beside the tool makes it, step by step.
class ProfileToolTry : public ProfileTool {
 protected:
  static void SetUpTestSuite() {
    sim_ = std::make_unique<SapsimProcess>("[system PRD]\nlogon = 100 MONITOR S3cret-Pw!\n"
                                           "[transaction PRD SU01]\noutcome = success\n"
                                           "[transaction PRD DROP]\noutcome = drop\n");
  }
  static void TearDownTestSuite() { sim_.reset(); }

  // The profile SAP1.P00 in the custom-sensor directory, for the system PRD.
  void write_profile(const std::string& password = "S3cret-Pw!") {
    std::vector<std::string> arguments = new_arguments(kMade);
    arguments.back() = std::to_string(sim_->port("PRD"));  // --gwservice
    arguments.push_back("--force");
    ASSERT_EQ(install_.run(kTool, arguments, input(password + "\n")).exit_code, 0);
    install_profile();
  }
  std::string destination_file() const {
    return "DEST=PRD\nTYPE=A\nASHOST=127.0.0.1\nSYSNR=00\nGWHOST=127.0.0.1\nGWSERV=" +
           std::to_string(sim_->port("PRD")) + "\n";
  }

  // The trial's lines, without the line ends of the platform.
  std::vector<std::string> trial(const std::vector<std::string>& arguments, int exit_code) {
    std::vector<std::string> all = {"try"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    const RunResult r = install_.run(kTool, all);
    EXPECT_EQ(r.exit_code, exit_code) << r.out << r.err;
    EXPECT_EQ(r.err, "");
    std::vector<std::string> lines;
    std::string line;
    for (const char c : r.out) {
      if (c == '\r') continue;
      if (c != '\n') {
        line.push_back(c);
      } else {
        lines.push_back(line);
        line.clear();
      }
    }
    output_ = r.out;
    return lines;
  }
  bool has(const std::vector<std::string>& lines, const std::string& line) const {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
  // The line that begins with `start`, or "".
  std::string starting(const std::vector<std::string>& lines, const std::string& start) const {
    for (const std::string& line : lines) {
      if (line.rfind(start, 0) == 0) return line;
    }
    return "";
  }
  static bool ends_with(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
  }

  static inline std::unique_ptr<SapsimProcess> sim_;
  std::string output_;  // of the last trial, for the messages of failed expectations
};

constexpr const char* kExeXmlOf = "PRTG Network Monitor\\Custom Sensors\\ExeXml\\SAP1.P00";

TEST_F(ProfileToolTry, EachStepOfACheckThatSucceeds) {
  write_profile();
  const bool nwrfc = library_backend() == LibraryBackend::NwRfc;
  const auto lines = trial({"SAP1", "TRANID=SU01"}, 0);
  for (const std::string& line : {
           std::string("  Kolvameno.cfg: read: OutputMode=EXEXML, Strict=No"),
           std::string(nwrfc ? "  Rfc32.cfg: present"
                             : "  Rfc32.cfg: absent, the library's defaults"),
           std::string(nwrfc ? "  Backend: NwRfc" : "  Backend: Simulator"),
           std::string("Profile SAP1.P00 (a single check), looked for in PRTG's custom-sensor "
                       "directory:"),
           std::string("  read: destination \"PRD\", client \"100\", user \"MONITOR\", mode "
                       "\"R/3\", host \"127.0.0.1\", system number \"99\""),
           std::string("Standard output of the check (exit code 0):"),
           std::string("<Text>(PRD) SAP Kolvameno: TranId = SU01 (Respones-Times)</Text>"),
           std::string("PRTG reads it: yes, one well-formed XML document <Prtg> in UTF-8 with "
                       "nothing outside it"),
           std::string("The check succeeded."),
       }) {
    EXPECT_TRUE(has(lines, line)) << line << " in:\n" << output_;
  }
  for (const auto& [start, end] : std::vector<std::pair<std::string, std::string>>{
           {"  tried C:\\PRTG_Path.Txt", ": not there"},
           {"  tried SAP1.P00 in the working directory (", "): not there"},
           {std::string("  tried \\Programme\\") + kExeXmlOf, ": not there"},
           {std::string("  tried \\Program Files\\") + kExeXmlOf, ": found"},
           {std::string("  used \\Program Files\\") + kExeXmlOf, ""},
           {"Per-destination file SapRfc.PRD: none in the working directory (",
            "): logon by host and system number"},
           {"Logon: done in ", " ms"},
           {"Call of SU01: done in ", " ms"},
           {"Logoff: done in ", " ms"},
       }) {
    const std::string line = starting(lines, start);
    EXPECT_TRUE(!line.empty() && ends_with(line, end))
        << start << "..." << end << " in:\n" << output_;
  }
  EXPECT_EQ(starting(lines, "  tried \\Program Files (x86)"), "") << "tried after it was found";
}

TEST_F(ProfileToolTry, AMissingProfileNamesEveryPathTried) {
  const auto lines = trial({"SAP1", "TRANID=SU01"}, 1);
  for (const std::string& start : {
           std::string("  tried C:\\PRTG_Path.Txt"),
           std::string("  tried SAP1.P00 in the working directory ("),
           std::string("  tried \\Programme\\") + kExeXmlOf,
           std::string("  tried \\Program Files\\") + kExeXmlOf,
           std::string("  tried \\Program Files (x86)\\") + kExeXmlOf,
       }) {
    const std::string line = starting(lines, start);
    EXPECT_TRUE(!line.empty() && ends_with(line, ": not there")) << start << " in:\n" << output_;
  }
  for (const char* line : {"  Error 1002: Profile SAP1.P00 is missing...",
                           "Standard output of the check (exit code 2):",
                           "<Text>Error 1002: Profile SAP1.P00 is missing...</Text>",
                           "The check failed."}) {
    EXPECT_TRUE(has(lines, line)) << line << " in:\n" << output_;
  }
}

TEST_F(ProfileToolTry, AFailedLogonWithTheLibrarysReason) {
  write_profile("Wr0ng-Pw!");
  const auto lines = trial({"SAP1", "TRANID=SU01"}, 1);
  const std::string logon = starting(lines, "Logon: failed after ");
  const std::size_t reason = logon.find(" ms: ");
  EXPECT_TRUE(reason != std::string::npos && logon.size() > reason + 5) << output_;
  EXPECT_EQ(starting(lines, "Call of"), "") << output_;
  EXPECT_TRUE(has(lines, "<Text>Error 1011: RFC-Open for PRD failed !</Text>")) << output_;
  EXPECT_TRUE(has(lines, "The check failed.")) << output_;

  // A connection that breaks ends the check with the RFC error report; the trial still
  // shows what it got, and that PRTG cannot read it.
  write_profile();
  const auto broken = trial({"SAP1", "TRANID=DROP"}, 1);
  for (const char* line :
       {"The RFC library's error report ended the check.",
        "Standard output of the check (exit code 1):", "RFC error",
        "PRTG reads it: no, line 1: text before the document: \"RFC error\"",
        "The check failed."}) {
    EXPECT_TRUE(has(broken, line)) << line << " in:\n" << output_;
  }
}

// An open that fails before it asks the library (SapRfc.ini cannot be made) says why.
TEST_F(ProfileToolTry, ALogonThatNeverReachedTheLibrarySaysWhy) {
  write_profile();
  install_.write_file("SapRfc.PRD", destination_file());
  fs::create_directory(install_.work() / "SapRfc.ini");
  const auto lines = trial({"SAP1", "TRANID=SU01"}, 1);
  EXPECT_TRUE(ends_with(starting(lines, "Logon: failed after "),
                        ": a directory of that name is in the way"))
      << output_;
  EXPECT_NE(starting(lines, "Logon: failed after ").find(" ms: SapRfc.ini cannot be made in the "
                                                         "working directory "),
            std::string::npos)
      << output_;
}

// An item run ends with exit code 0 however many of its systems failed; the trial shows each
// system's steps under its name and fails when any of them failed, naming it.
TEST_F(ProfileToolTry, AnItemRunWithAFailingSystemFailsNamingIt) {
  write_profile("Wr0ng-Pw!");
  const std::string directory(kSensorProfile, std::string(kSensorProfile).rfind('\\') + 1);
  install_.write_file(directory + "BAD.P00", *install_.read_file(kSensorProfile));
  write_profile();
  install_.write_file(directory + "Dravilon.Prf", "# Gsng: (any key)   SAP1.P00#BAD.P00#\r\n");
  const auto lines = trial({"SAP1", "ITEM=Response:Time,TRANID=SU01"}, 1);
  for (const char* line : {"System SAP1.P00:", "System BAD.P00:",
                           "Standard output of the check (exit code 0):",
                           "The check failed: 1 of 2 systems checked failed: BAD.P00"}) {
    EXPECT_TRUE(has(lines, line)) << line << " in:\n" << output_;
  }
  const auto bad = std::find(lines.begin(), lines.end(), "System BAD.P00:");
  ASSERT_NE(bad, lines.end()) << output_;
  EXPECT_EQ(std::next(bad)->rfind("  Logon: failed after ", 0), 0u) << output_;
  EXPECT_EQ(starting(lines, "  Call of SU01: done in ").empty(), false) << output_;
}

// The per-destination file lies in the working directory, not beside the sensor, where every
// other file goes; and with one in place, PRTG reads the result only in strict mode.
TEST_F(ProfileToolTry, APerDestinationFileBesideTheSensorOnlyAndOneInPlace) {
  write_profile();
  install_.write_host_file(install_.bin() / "SapRfc.PRD", destination_file());
  const auto beside = trial({"SAP1", "TRANID=SU01"}, 0);
  const std::string warning = starting(beside, "  Warning: SapRfc.PRD lies beside the sensor (");
  EXPECT_NE(warning.find(") but the sensor reads it from the working directory ("),
            std::string::npos)
      << output_;

  install_.write_file("SapRfc.PRD", destination_file());
  const auto in_place = trial({"SAP1", "TRANID=SU01"}, 1);
  EXPECT_TRUE(ends_with(starting(in_place, "Per-destination file SapRfc.PRD: found in the working "
                                           "directory ("),
                        "): logon by destination through SapRfc.ini"))
      << output_;
  EXPECT_EQ(starting(in_place, "  Warning: SapRfc.PRD"), "") << output_;
  for (const char* line :
       {"PRTG reads it: no, line 1: text before the document: \"* SapRfc.Ini.......: PRD<\"",
        "  Strict=Yes in Kolvameno.cfg keeps every result one document PRTG reads",
        "The check succeeded."}) {
    EXPECT_TRUE(has(in_place, line)) << line << " in:\n" << output_;
  }

  install_.write_settings("Strict=Yes\n");
  const auto strict = trial({"SAP1", "TRANID=SU01"}, 0);
  for (const char* line :
       {"  Kolvameno.cfg: read: OutputMode=EXEXML, Strict=Yes",
        "Standard error of the check (PRTG keeps it out of the result):",
        "* SapRfc.Ini.......: PRD<",
        "PRTG reads it: yes, one well-formed XML document <Prtg> in UTF-8 with nothing outside "
        "it"}) {
    EXPECT_TRUE(has(strict, line)) << line << " in:\n" << output_;
  }
}

TEST_F(ProfileTool, RefusalsLeaveTheFilesAlone) {
  install_.write_file("SAP1.P00", "keep\n");
  const RunResult exists = install_.run(kTool, new_arguments("SAP1.P00"), input("s3cret pw\n"));
  EXPECT_EQ(exists.exit_code, 1);
  EXPECT_EQ(exists.out, "");
  EXPECT_NE(exists.err.find("exists; give --force"), std::string::npos) << exists.err;
  EXPECT_EQ(install_.read_file("SAP1.P00"), "keep\n");

  const RunResult no_password = install_.run(kTool, new_arguments("New.P00"));
  EXPECT_EQ(no_password.exit_code, 1);
  EXPECT_FALSE(install_.read_file("New.P00"));

  const RunResult bad_use = install_.run(kTool, {"frobnicate"});
  EXPECT_EQ(bad_use.exit_code, 2);
  EXPECT_NE(bad_use.err.find("unknown command frobnicate"), std::string::npos);

  install_.write_settings("Colour=Blue\n");
  const RunResult bad_settings = install_.run(kTool, {"check", "SAP1.P00"});
  EXPECT_EQ(bad_settings.exit_code, 1);
  EXPECT_NE(bad_settings.err.find("Error 1092"), std::string::npos) << bad_settings.err;
}

}  // namespace
}  // namespace kolvameno::e2e
