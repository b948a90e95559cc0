// Start-up and profile location as a monitoring host sees them: standard output byte for
// byte and the exit code.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/version.h"
#include "e2e/harness.h"

namespace kolvameno::e2e {
namespace {

// The location tests lay files out in an Installation, run the sensor against them and compare its
// output with a complete error document. No profile here can succeed, so the message tells where
// the search ended: Error 1006 means the profile was found and opened, Error 1002 that it was not
// found, and the Path-Usage text that it was found in a directory that is not accepted. Files stay
// in place between the runs of one test, so the order of writes and runs matters. The version and
// help tests at the end check plain text and exit code 0 instead.
constexpr const char* kExeXml = "PRTG Network Monitor\\Custom Sensors\\ExeXml\\";

// An empty profile is found but has no user: the profile reader's Error 1006 shows that the
// location succeeded.
std::string found(const std::string& name) {
  return error_document("Error 1006: Username in Profile " + name + " is missing...");
}

// `name` is the profile as the message shows it: the bare file name in PRTG mode, but with its
// directory where the command line's path is used as given.
std::string missing(const std::string& name) {
  return error_document("Error 1002: Profile " + name + " is missing...");
}

// GoogleTest builds a new fixture for each test, so files written by one test cannot satisfy the
// search in another.
class Startup : public ::testing::Test {
 protected:
  // Fits error runs only, since exit code 2 is fixed here. The checks do not stop the test, so the
  // later steps of a multi-step test still run after a mismatch.
  void expect_document(const std::vector<std::string>& arguments, const std::string& document) {
    const RunResult result = install_.sensor(arguments);
    EXPECT_EQ(result.out, install_.console(document));
    EXPECT_EQ(result.exit_code, 2);
    EXPECT_EQ(result.err, "");
  }

  Installation install_;
};

TEST_F(Startup, ProgramNameAloneIsError1001) {
  expect_document({}, error_document("Error 1001: Parameter for Profile-Name is missing !"));
}

TEST_F(Startup, ProgramNameAloneIsError1001WhateverTheSettingsHold) {
  // This line has no '=', yet the missing argument must be what is reported.
  install_.write_raw_settings("not a setting\n");
  expect_document({}, error_document("Error 1001: Parameter for Profile-Name is missing !"));
}

TEST_F(Startup, PrtgModeProfileMissingEverywhere) {
  expect_document({"SAP1", "TRANID=SU01"}, missing("SAP1.P00"));
  expect_document({"C:\\Other\\SAP1"}, missing("SAP1.P00"));  // the directory part is not used
}

TEST_F(Startup, ItemAndGlobalNamesWhenTheFileIsAbsent) {
  // With ITEM= in the parameter text the sensor looks for Dravilon.Prf, and SAP1 no longer appears
  // in the message.
  expect_document({"SAP1", "ITEM=Response:Time,TRANID=SU01"}, missing("Dravilon.Prf"));
  expect_document({"GLOBAL", "SENSOR1"}, missing("SAP Dravilon.Gbl"));
  expect_document({"c:\\x\\global.p00", "SENSOR1"}, missing("SAP Dravilon.Gbl"));
}

TEST_F(Startup, StandardDirectories) {
  for (const char* root : {"\\Programme\\", "\\Program Files\\", "\\Program Files (x86)\\"}) {
    // A fresh installation for each root: in a shared one, the profile left by the previous round
    // would be found and hide a root that is not searched.
    Installation install;
    install.write_file("C:" + std::string(root) + kExeXml + "SAP1.P00", "");
    const RunResult result = install.sensor({"SAP1", "TRANID=SU01"});
    EXPECT_EQ(result.out, install.console(found("SAP1.P00"))) << root;
    EXPECT_EQ(result.exit_code, 2) << root;
  }
}

TEST_F(Startup, ProfileInTheWorkingDirectoryIsRefusedInPrtgMode) {
  install_.write_file("SAP1.P00", "");
  expect_document({"SAP1", "TRANID=SU01"}, error_document("Sorry, invalid Path-Usage..."));
}

TEST_F(Startup, PathFileNamesTheInstallationRoot) {
  // The first line must not end the reading: the root comes from the second, and the profile lies
  // below it under the full kExeXml path.
  install_.write_file("C:\\PRTG_Path.Txt", "; PRTG\r\nD:\\PRTG\r\n");
  install_.write_file("D:\\PRTG\\" + std::string(kExeXml) + "SAP1.P00", "");
  expect_document({"SAP1", "TRANID=SU01"}, found("SAP1.P00"));
}

TEST_F(Startup, PathFileNamesTheDirectoryItselfInAnyCase) {
  // Windows does not care about case; the directories on disk are spelt differently.
  install_.write_file("C:\\PRTG_Path.Txt", "d:\\prtg\\custom sensors\\exexml");
  // The file name differs in case too, while the expected message keeps the spelling built from
  // the command line.
  install_.write_file("D:\\PRTG\\Custom Sensors\\ExeXml\\Sap1.p00", "");
  expect_document({"SAP1", "TRANID=SU01"}, found("SAP1.P00"));
}

TEST_F(Startup, PathFileStopsTheSearch) {
  install_.write_file("C:\\PRTG_Path.Txt", "D:\\PRTG\n");
  // Without the path file this profile would be found, as StandardDirectories shows, so Error 1002
  // proves that the standard directories are not searched as well.
  install_.write_file("C:\\Program Files\\" + std::string(kExeXml) + "SAP1.P00", "");
  expect_document({"SAP1", "TRANID=SU01"}, missing("SAP1.P00"));
}

TEST_F(Startup, PathFileWithoutQualifyingLineMeansTheDriveRoot) {
  install_.write_file("C:\\PRTG_Path.Txt", "PRTG\n");
  install_.write_file("C:\\SAP1.P00", "");
  expect_document({"SAP1", "TRANID=SU01"}, error_document("Sorry, invalid Path-Usage..."));
}

TEST_F(Startup, OtherOutputModeOpensWhereTheCommandLineNamesIt) {
  install_.write_settings("OutputMode=Mirvale\n");
  // This run must come before the file is written. Its message carries the whole path, whereas
  // Error 1006 below names only the file.
  expect_document({"C:\\Sensors\\SAP1", "TRANID=SU01"}, missing("C:\\Sensors\\SAP1.P00"));
  install_.write_file("C:\\Sensors\\SAP1.P00", "");
  expect_document({"C:\\Sensors\\SAP1", "TRANID=SU01"}, found("SAP1.P00"));
}

TEST_F(Startup, ConsoleTrialInPrtgModeOpensWhereTheCommandLineNamesIt) {
  // The settings are untouched here; the '@' alone makes the directory part count, which PRTG mode
  // otherwise drops.
  expect_document({"C:\\Sensors\\SAP1", "TRANID=SU01 @"}, missing("C:\\Sensors\\SAP1.P00"));
  expect_document({"SAP1", "@"}, missing("SAP1.P00"));
}

// In the strict PRTG mode the profile location says where it looked, or which directories
// it would have accepted; one installation, its files laid out step by step.
TEST_F(Startup, InStrictModeTheProfileLocationSaysWhereItLooked) {
  // The last directory is kept apart because the messages join it differently: with " and " where
  // they list the places searched, with ", " where they list the accepted ones.
  const std::string standard = "\\Programme\\" + std::string(kExeXml) + ", \\Program Files\\" +
                               kExeXml;
  const std::string last_standard = "\\Program Files (x86)\\" + std::string(kExeXml);
  const std::string accepted =
      ", but a profile is taken only from a directory ending in ExeXml\\: ";
  install_.write_settings("Strict=Yes\n");
  expect_document({"SAP1", "TRANID=SU01"},
                  error_document("Error 1002: Profile SAP1.P00 is missing... - looked in the "
                                 "working directory, " + standard + " and " + last_standard +
                                 " (there is no C:\\PRTG_Path.Txt)"));
  install_.write_file("SAP1.P00", "");
  expect_document({"SAP1", "TRANID=SU01"},
                  error_document("Sorry, invalid Path-Usage... - found in the working directory" +
                                 accepted + standard + ", " + last_standard +
                                 " or one that C:\\PRTG_Path.Txt leads to"));
  // The profile in the working directory stays, yet the next run expects it missing: once the path
  // file exists, only the three directories derived from D:\PRTG are searched.
  install_.write_file("C:\\PRTG_Path.Txt", "D:\\PRTG\r\n");
  expect_document({"SAP1", "TRANID=SU01"},
                  error_document("Error 1002: Profile SAP1.P00 is missing... - looked in "
                                 "D:\\PRTG\\" + std::string(kExeXml) +
                                 ", D:\\PRTG\\Custom Sensors\\ExeXml\\ and D:\\PRTG\\, as "
                                 "C:\\PRTG_Path.Txt has it"));
  // The root itself is searched but not accepted, so the refusal lists only the two ExeXml
  // directories below it.
  install_.write_file("D:\\PRTG\\SAP1.P00", "");
  expect_document({"SAP1", "TRANID=SU01"},
                  error_document("Sorry, invalid Path-Usage... - found in D:\\PRTG\\" + accepted +
                                 "D:\\PRTG\\" + kExeXml +
                                 " or D:\\PRTG\\Custom Sensors\\ExeXml\\"));
  // Writing the settings replaces the whole file, so Strict has to be repeated.
  install_.write_settings("Strict=Yes\nOutputMode=Mirvale\n");
  expect_document({"C:\\Sensors\\SAP1", "TRANID=SU01"},
                  error_document("Error 1002: Profile C:\\Sensors\\SAP1.P00 is missing... - "
                                 "looked in C:\\Sensors\\"));
}

TEST_F(Startup, BadSettingsFile) {
  install_.write_settings("OutputMode=Lobrine\nOutputMode=Ferrask\n");
  expect_document({"SAP1"}, error_document("Error 1093: Setting OutputMode given twice at Line 2 "
                                           "in Settings-File Kolvameno.cfg..."));
  install_.write_settings("Colour=Blue\n");
  expect_document({"SAP1"}, error_document("Error 1092: Unknown Setting Colour at Line 1 in "
                                           "Settings-File Kolvameno.cfg found..."));
}

TEST_F(Startup, SettingsFileThatCannotBeRead) {
  fs::remove(install_.settings_file());
  // A directory in the file's place fails to read even for a user whom permission bits would not
  // stop. The file has to be removed first to free the name.
  fs::create_directory(install_.settings_file());
  expect_document({"SAP1"},
                  error_document("Error 1090: Settings-File Kolvameno.cfg cannot be read..."));
}

// The directory of the running executable as the program names it: natively the host path,
// under Wine the same path on drive Z:, which reaches the whole host.
std::string program_directory(const Installation& install) {
  std::string directory = fs::absolute(install.bin()).string();
  // Line ends that console() leaves unchanged mean a native run. Under Wine, /opt/kv/bin would
  // become Z:\opt\kv\bin\, with the closing separator that callers rely on when they append a file
  // name.
  if (install.console("\n") == "\n") return directory + "/";
  for (char& c : directory) {
    if (c == '/') c = '\\';
  }
  return "Z:" + directory + "\\";
}

// Not results for PRTG, and not made twice in the strict lane.
RunOptions own_option() {
  RunOptions options;
  // The twin check for XML modes demands a well-formed document with the root Prtg, which version
  // and help texts are not.
  options.strict_twin = false;
  return options;
}

TEST_F(Startup, VersionNamesTheBackendThatRfc32CfgSelects) {
  const std::string head = std::string("Kolvameno Vers 4.3 / 29.08.22, build ") + kVersion + "\n";
  const RunResult version = install_.sensor({"--version"}, own_option());
  // The NwRfc backend names the SDK's release and the file it was loaded from: the stand-in
  // beside the sensor.
  const std::string sdk =
      "NetWeaver RFC SDK: 7.50 patch level 12\nLoaded from: " +
      program_directory(install_) + install_.launcher().sdk_standin_file().filename().string() +
      "\n";
  EXPECT_EQ(version.out,
            install_.console(head + (library_backend() == LibraryBackend::NwRfc
                                         ? "Backend: NwRfc\n" + sdk
                                         : "Backend: Simulator\n")));
  EXPECT_EQ(version.exit_code, 0);
  EXPECT_EQ(version.err, "");

  // Settings the library refuses select no backend, and the version says why.
  install_.write_library_settings("Backend=Carrier-Pigeon\n");
  const RunResult refused = install_.sensor({"--version"}, own_option());
  // rfind with position 0 tests for a prefix: the line number that follows is left open, and the
  // reason is searched for separately.
  EXPECT_EQ(refused.out.rfind(install_.console(head + "Backend: none, every logon fails: "
                                               "Rfc32.cfg line "),
                              0),
            0u)
      << refused.out;
  EXPECT_NE(refused.out.find("Backend must be Simulator or NwRfc"), std::string::npos)
      << refused.out;
  // A refused backend is part of the answer, not a failure of --version.
  EXPECT_EQ(refused.exit_code, 0);
}

TEST_F(Startup, HelpShowsTheCommandLineAndWhereTheSettingsAreRead) {
  for (const char* option : {"--help", "/?"}) {
    const RunResult help = install_.sensor({option}, own_option());
    EXPECT_EQ(help.out.rfind(install_.console("Usage: kolvameno PROFILE [PARAMETER TEXT]\n"), 0),
              0u)
        << option << ": " << help.out;
    EXPECT_NE(help.out.find(install_.console("Settings files, read from the directory of this "
                                             "program, " +
                                             program_directory(install_) + ":\n")),
              std::string::npos)
        << option << ": " << help.out;
    EXPECT_EQ(help.exit_code, 0) << option;
  }
  // Anywhere else, or spelt otherwise, an option is a profile name.
  expect_document({"SAP1", "--version"}, missing("SAP1.P00"));
  // An unknown option gets the .P00 ending like any other profile name.
  expect_document({"-h"}, missing("-h.P00"));
}

}  // namespace
}  // namespace kolvameno::e2e
