// What only Windows shows: the sensor's .exe under Wine, with drive letters of its own, a
// current drive, the C runtime's text mode and a console's line ends. Natively these cases
// are skipped (the platform layer's mapping of Windows paths is tested by the other cases).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "e2e/harness.h"
#include "e2e/wine.h"

namespace kolvameno::e2e {
namespace {

constexpr const char* kExeXml = "PRTG Network Monitor\\Custom Sensors\\ExeXml\\";
constexpr const char* kProbeDirectory =
    "C:\\Program Files (x86)\\PRTG Network Monitor\\Custom Sensors\\EXEXML\\";

// An empty profile is found but has no user: Error 1006 shows that it was found.
std::string found(const std::string& name) {
  return error_document("Error 1006: Username in Profile " + name + " is missing...");
}

std::string missing(const std::string& name) {
  return error_document("Error 1002: Profile " + name + " is missing...");
}

class Windows : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!running_under_wine()) GTEST_SKIP() << "Windows only: set KOLVAMENO_LAUNCHER=wine";
    install_ = std::make_unique<Installation>();
  }

  const WineLauncher& wine() const {
    return dynamic_cast<const WineLauncher&>(install_->launcher());
  }

  void expect_document(const std::vector<std::string>& arguments, const std::string& document) {
    const RunResult result = install_->sensor(arguments);
    EXPECT_EQ(result.out, install_->console(document));
    EXPECT_EQ(result.exit_code, 2);
  }

  std::unique_ptr<Installation> install_;
};

TEST_F(Windows, ConsoleLinesEndInCarriageReturnLineFeed) {
  // Spelt out here rather than through console(): this is what console() relies on.
  const RunResult result = install_->sensor({});
  EXPECT_EQ(result.out,
            "<Prtg>\r\n<Error>1</Error>\r\n<Text>Error 1001: Parameter for Profile-Name is "
            "missing !</Text>\r\n</Prtg>\r\n");
  EXPECT_EQ(result.exit_code, 2);
}

// A path that begins with '\' lies on the drive of the working directory, which need not be
// C: (where C:\PRTG_Path.Txt still is).
struct CurrentDriveCase {
  const char* name;
  const char* path_file;  // nullptr: none
  const char* profile;
  bool found;
};

class CurrentDrive : public Windows, public ::testing::WithParamInterface<CurrentDriveCase> {};

TEST_P(CurrentDrive, BackslashPathsLieOnTheDriveOfTheWorkingDirectory) {
  const CurrentDriveCase& c = GetParam();
  wine().set_working_directory(*install_, install_->drive('D') / "work");
  if (c.path_file != nullptr) install_->write_file("C:\\PRTG_Path.Txt", c.path_file);
  install_->write_file(c.profile, "");
  expect_document({"SAP1", "TRANID=SU01"}, c.found ? found("SAP1.P00") : missing("SAP1.P00"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CurrentDrive,
    ::testing::Values(
        CurrentDriveCase{"StandardDirectoryOnD", nullptr,
                         "D:\\Program Files (x86)\\PRTG Network Monitor\\Custom "
                         "Sensors\\ExeXml\\SAP1.P00",
                         true},
        CurrentDriveCase{"StandardDirectoryOnlyOnC", nullptr,
                         "C:\\Program Files (x86)\\PRTG Network Monitor\\Custom "
                         "Sensors\\ExeXml\\SAP1.P00",
                         false},
        CurrentDriveCase{"PathFileLineFromTheRoot", "\\PRTG\r\n",
                         "D:\\PRTG\\PRTG Network Monitor\\Custom Sensors\\ExeXml\\SAP1.P00",
                         true}),
    [](const ::testing::TestParamInfo<CurrentDriveCase>& param) { return param.param.name; });

TEST_F(Windows, DriveLettersAreThoseWineGivesTheInstallation) {
  install_->add_drive('E');
  install_->write_file("C:\\PRTG_Path.Txt", "e:\\sensors\r\n");
  install_->write_file("E:\\Sensors\\Custom Sensors\\ExeXml\\SAP1.P00", "");
  expect_document({"SAP1", "TRANID=SU01"}, found("SAP1.P00"));

  // A drive the machine does not have cannot be opened.
  install_->write_file("C:\\PRTG_Path.Txt", "F:\\Sensors\r\n");
  expect_document({"SAP1", "TRANID=SU01"}, missing("SAP1.P00"));
}

TEST_F(Windows, DriveSettingsAreAcceptedAndIgnored) {
  // A POSIX build would refuse the relative directory (Error 1096); Windows has drives.
  install_->write_settings("Drive.C=not/absolute\nDrive.Q=/nowhere\n");
  install_->write_file(std::string("C:\\Program Files\\") + kExeXml + "SAP1.P00", "");
  expect_document({"SAP1", "TRANID=SU01"}, found("SAP1.P00"));
}

// C:\PRTG_Path.Txt as Windows editors write it, read by the C runtime in text mode: CR LF,
// a CR that ends the file, and Ctrl-Z, which ends a text file for the runtime.
class PathFileLineEnds : public Windows, public ::testing::WithParamInterface<const char*> {};

TEST_P(PathFileLineEnds, NameTheDirectoryAsWritten) {
  install_->add_drive('E');
  install_->write_file("C:\\PRTG_Path.Txt", GetParam());
  install_->write_file("D:\\PRTG\\" + std::string(kExeXml) + "SAP1.P00", "");
  // The profile in E: has a user and so tells itself apart by Error 1007.
  install_->write_file("E:\\Other\\" + std::string(kExeXml) + "SAP1.P00", "User.......: x\r\n");
  // Found in D: (a CR left in the directory would have found nothing), not in E:.
  expect_document({"SAP1", "TRANID=SU01"}, found("SAP1.P00"));
}

INSTANTIATE_TEST_SUITE_P(Cases, PathFileLineEnds,
                         ::testing::Values("D:\\PRTG\r\n", "D:\\PRTG\r", "E:\\Other\r\nD:\\PRTG",
                                           "D:\\PRTG\r\n\x1a\r\nE:\\Other\r\n"));

// PRTG starts the sensor from its custom-sensor directory on C:, where kolvameno.exe and its
// Kolvameno.cfg lie; the settings are those beside the executable, in a directory whose name
// holds blanks and parentheses.
class ProbeLauncher : public WineLauncher {
 public:
  ProbeLauncher() : WineLauncher(wine_lane_prefix()) {}
  void set_program_directory(fs::path directory) { directory_ = std::move(directory); }
  std::vector<std::string> command(const fs::path& program,
                                   const std::vector<std::string>& arguments) const override {
    return WineLauncher::command(directory_ / program.filename(), arguments);
  }

 private:
  fs::path directory_;
};

TEST_F(Windows, SettingsAreThoseBesideTheExecutable) {
  ProbeLauncher probe;
  Installation install(probe);
  const fs::path directory = install.host_path(kProbeDirectory);
  fs::create_directories(directory);
  fs::copy_file(probe.program_file("kolvameno"), directory / "kolvameno.exe");
  probe.set_program_directory(directory);
  // The settings file of bin/ keeps the default (PRTG mode); the one beside the executable
  // chooses a mode that opens the profile where the command line names it.
  install.write_file(std::string(kProbeDirectory) + "Kolvameno.cfg", "OutputMode=Mirvale\r\n");
  install.write_file("C:\\Sensors\\SAP1.P00", "");
  const RunResult result = install.sensor({"C:\\Sensors\\SAP1", "TRANID=SU01"});
  EXPECT_EQ(result.out, install.console(found("SAP1.P00")));
  EXPECT_EQ(result.exit_code, 2);
}

TEST_F(Windows, ProbeThatStartsTheSensorInItsCustomSensorDirectoryNeedsThePathFile) {
  wine().set_working_directory(*install_, install_->host_path(kProbeDirectory));
  install_->write_file(std::string(kProbeDirectory) + "SAP1.P00", "");
  // Found first in the working directory, which is no ExeXml\ directory by its name "".
  expect_document({"SAP1", "TRANID=SU01"}, error_document("Sorry, invalid Path-Usage..."));
  install_->write_file("C:\\PRTG_Path.Txt", "C:\\Program Files (x86)\\PRTG Network Monitor\r\n");
  expect_document({"SAP1", "TRANID=SU01"}, found("SAP1.P00"));
}

}  // namespace
}  // namespace kolvameno::e2e
