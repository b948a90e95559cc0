// The profile tool as people use it: a profile written by kolvameno-profile, checked by it
// and read by the sensor, all with the PasswordKey of the installation's Kolvameno.cfg.
#include <gtest/gtest.h>

#include <string>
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
