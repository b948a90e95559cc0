/*
 * Checks where locate_profile looks for a profile, in which order, and which finds it refuses.
 * Windows paths are mapped to directories below a temporary one, so a test writes files under
 * names such as C:\PRTG_Path.Txt, calls locate() and compares the message, the reason, the
 * directory and the list of paths tried. The request and the located profile are shared by all
 * calls within a test, and files written earlier stay, so later steps build on earlier ones. The
 * order of the search shows when copies exist in several places and one of them wins.
 */
#include "config/profile_location.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/platform/files.h"
#include "support/temp_directory.h"
#include "support/windows_saved.h"

namespace kolvameno {
namespace {

using testing::TempDirectory;
using testing::WorkingDirectory;

// Ends in a backslash, so a file name can be appended directly; it has none in front.
constexpr const char* kExeXml = "PRTG Network Monitor\\Custom Sensors\\ExeXml\\";

// Drives C: and D: and a working directory of the test's own.
class ProfileLocation : public ::testing::Test {
 protected:
  void SetUp() override {
    // GTEST_SKIP leaves SetUp at once and the test body does not run, but TearDown still does.
    if (!platform::maps_windows_paths()) GTEST_SKIP() << "needs drive directories";
    std::filesystem::create_directories(dir_.path() / "c");
    std::filesystem::create_directories(dir_.path() / "d");
    std::filesystem::create_directories(dir_.path() / "work");
    platform::set_drive_directory('C', (dir_.path() / "c").string());
    platform::set_drive_directory('D', (dir_.path() / "d").string());
    // The directory must exist before it can become the working directory, hence after the
    // create_directories calls.
    work_ = std::make_unique<WorkingDirectory>(dir_.path() / "work");
    request_.profile_name = "SAP1.P00";
    request_.in_custom_sensor_directory = true;
  }
  void TearDown() override {
    // After a skip work_ is still null, which reset() allows. Otherwise the working directory is
    // given up here, before dir_ is destroyed.
    work_.reset();
    platform::set_drive_directory('C', "");
    platform::set_drive_directory('D', "");
  }

  // Writes a file named by a Windows path ("C:\...", "D:\..." or relative).
  void write(const std::string& windows_path, const std::string& content = "Profile\n") {
    std::string relative;
    if (windows_path.size() > 1 && windows_path[1] == ':') {
      relative = std::string(1, static_cast<char>(windows_path[0] - 'A' + 'a')) + "/" +
                 windows_path.substr(3);
    } else {
      relative = "work/" + windows_path;
    }
    for (char& c : relative) {
      if (c == '\\') c = '/';
    }
    dir_.write(relative, content);
  }

  // Locates the profile; the failure message, or "" when it was found and opened.
  std::string locate(const std::string& directory_part = "") {
    request_.directory_part = directory_part;
    const MaybeFailure failure = locate_profile(request_, located_);
    reason_ = failure ? failure->reason : "";
    if (failure) {
      // located_ is reused from call to call, so a failure after an earlier success must also
      // leave no open file behind.
      EXPECT_EQ(located_.file, nullptr);
      return failure->message;
    }
    EXPECT_NE(located_.file, nullptr);
    std::string line;
    if (located_.file) {
      // Reading a piece shows that the file is really open for reading; the profiles written here
      // are never empty.
      EXPECT_TRUE(located_.file->read_piece(99, line));
    }
    return "";
  }

  // The paths tried, in order, each with " +" when it opened and " -" when not.
  std::vector<std::string> attempts() const {
    // Includes the attempts on C:\PRTG_Path.Txt, not just those on the profile, so a test can see
    // whether that file was consulted.
    std::vector<std::string> tried;
    for (const ProfileAttempt& a : located_.attempts) {
      tried.push_back(a.path + (a.opened ? " +" : " -"));
    }
    return tried;
  }

  std::string directory() const { return located_.directory; }
  // The last failure's reason.
  const std::string& reason() const { return reason_; }
  std::string path() const { return located_.path; }

  // Members are destroyed in reverse order, so dir_, declared first, outlives the working
  // directory and the open profile that lie inside it.
  TempDirectory dir_;
  std::unique_ptr<WorkingDirectory> work_;
  ProfileRequest request_;
  LocatedProfile located_;  // closed before the directories go
  std::string reason_;
};

// The standard directories as a message lists them, `last` before the last.
std::string standard_directories(const std::string& last) {
  // With " and " the three directories form a complete list; with ", " the list stays open, for
  // messages that go on with a further alternative.
  return "\\Programme\\" + std::string(kExeXml) + ", \\Program Files\\" + kExeXml + last +
         "\\Program Files (x86)\\" + kExeXml;
}

TEST_F(ProfileLocation, OutsideTheCustomSensorDirectoryOpensWhereTheCommandLineNamesIt) {
  request_.in_custom_sensor_directory = false;
  EXPECT_EQ(locate("C:\\Sensors\\"), "Error 1002: Profile C:\\Sensors\\SAP1.P00 is missing...");
  EXPECT_EQ(reason(), "looked in C:\\Sensors\\");
  // A single attempt: outside the custom-sensor directory neither C:\PRTG_Path.Txt nor the
  // standard directories are tried.
  EXPECT_EQ(attempts(), std::vector<std::string>{"C:\\Sensors\\SAP1.P00 -"});
  EXPECT_EQ(locate(), "Error 1002: Profile SAP1.P00 is missing...");
  EXPECT_EQ(reason(), "looked in the working directory");
  write("C:\\Sensors\\SAP1.P00");
  write("SAP1.P00");
  EXPECT_EQ(locate("C:\\Sensors\\"), "");  // no path-usage check
  EXPECT_EQ(directory(), "C:\\Sensors\\");
  EXPECT_EQ(path(), "C:\\Sensors\\SAP1.P00");
  EXPECT_EQ(locate(), "");
  EXPECT_EQ(path(), "SAP1.P00");
}

TEST_F(ProfileLocation, StandardDirectoriesInTheirOrder) {
  EXPECT_EQ(locate(), "Error 1002: Profile SAP1.P00 is missing...");
  EXPECT_EQ(reason(), "looked in the working directory, " + standard_directories(" and ") +
                          " (there is no C:\\PRTG_Path.Txt)");
  // With no file anywhere the list shows the full search: the path file, the working directory,
  // then the three standard directories.
  EXPECT_EQ(attempts(), (std::vector<std::string>{
                            "C:\\PRTG_Path.Txt -",
                            "SAP1.P00 -",
                            "\\Programme\\" + std::string(kExeXml) + "SAP1.P00 -",
                            "\\Program Files\\" + std::string(kExeXml) + "SAP1.P00 -",
                            "\\Program Files (x86)\\" + std::string(kExeXml) + "SAP1.P00 -",
                        }));
  const std::string third = "\\Program Files (x86)\\" + std::string(kExeXml);
  // Written with C: but located without a drive, since the standard directories are given from the
  // root of the current drive.
  write("C:" + third + "SAP1.P00");
  EXPECT_EQ(locate("C:\\Other\\"), "");  // the directory part is not used
  EXPECT_EQ(directory(), third);
  EXPECT_EQ(path(), third + "SAP1.P00");

  const std::string first = "\\Programme\\" + std::string(kExeXml);
  // Now all three standard directories hold the profile, and the first in the order must win over
  // the one found before.
  write("C:\\Program Files\\" + std::string(kExeXml) + "SAP1.P00");
  write("C:" + first + "SAP1.P00");
  EXPECT_EQ(locate(), "");
  EXPECT_EQ(directory(), first);
}

TEST_F(ProfileLocation, WorkingDirectoryComesFirstAndIsRefused) {
  // A good copy exists in a standard directory, yet the one in the working directory is met first
  // and ends the search with a refusal instead of being skipped.
  write("C:\\Programme\\" + std::string(kExeXml) + "SAP1.P00");
  write("SAP1.P00");
  EXPECT_EQ(locate(), "Sorry, invalid Path-Usage...");
  EXPECT_EQ(reason(),
            "found in the working directory, but a profile is taken only from a directory "
            "ending in ExeXml\\: " +
                standard_directories(", ") + " or one that C:\\PRTG_Path.Txt leads to");
}

TEST_F(ProfileLocation, PathFileWithTheInstallationRoot) {
  write("C:\\PRTG_Path.Txt", "D:\\PRTG\r\n");
  write("D:\\PRTG\\" + std::string(kExeXml) + "SAP1.P00");
  EXPECT_EQ(locate(), "");
  EXPECT_EQ(directory(), "D:\\PRTG\\" + std::string(kExeXml));
  // A probe that succeeds extends the directory, and the next probe goes below the extended one.
  // That is why the second attempt looks for Custom Sensors\ExeXml below a path that already ends
  // in ExeXml; its failure changes nothing.
  EXPECT_EQ(path(), directory() + "SAP1.P00");
  // The probes below the named directory, then the profile itself.
  EXPECT_EQ(attempts(), (std::vector<std::string>{
                            "C:\\PRTG_Path.Txt +",
                            directory() + "SAP1.P00 +",
                            directory() + "Custom Sensors\\ExeXml\\SAP1.P00 -",
                            directory() + "SAP1.P00 +",
                        }));
}

TEST_F(ProfileLocation, PathFileNamingTheDirectoryItself) {
  // No probe finds anything below this directory, so it is used as named, with the missing final
  // backslash added.
  write("C:\\PRTG_Path.Txt", "D:\\PRTG\\Custom Sensors\\ExeXml");
  write("D:\\PRTG\\Custom Sensors\\ExeXml\\SAP1.P00");
  EXPECT_EQ(locate(), "");
  EXPECT_EQ(directory(), "D:\\PRTG\\Custom Sensors\\ExeXml\\");
}

TEST_F(ProfileLocation, PathFileWithTheHostDirectory) {
  // Here the line already ends in a backslash, which must not be doubled, and the second probe is
  // the one that succeeds.
  write("C:\\PRTG_Path.Txt", "D:\\Host\\\n");
  write("D:\\Host\\Custom Sensors\\ExeXml\\SAP1.P00");
  EXPECT_EQ(locate(), "");
  EXPECT_EQ(directory(), "D:\\Host\\Custom Sensors\\ExeXml\\");
}

TEST_F(ProfileLocation, PathFileTakesTheLastQualifyingLine) {
  // Both D:\Old and D:\New hold a profile, so the choice of line alone decides. "not this" and the
  // single letter D come after D:\New and would replace it if they qualified.
  write("C:\\PRTG_Path.Txt", "D:\\Old\r\nPRTG\r\n\\\\server\\share\r\nD:\\New\r\nnot this\r\nD\r\n");
  write("D:\\New\\Custom Sensors\\ExeXml\\SAP1.P00");
  write("D:\\Old\\Custom Sensors\\ExeXml\\SAP1.P00");
  EXPECT_EQ(locate(), "");
  EXPECT_EQ(directory(), "D:\\New\\Custom Sensors\\ExeXml\\");
}

TEST_F(ProfileLocation, PathFileLinesAreExaminedInPiecesOf99) {
  // The first 99 characters name the directory; the rest of the line is a piece of its own
  // that does not qualify.
  const std::string directory_text = "D:\\" + std::string(89, 'p') + "\\ExeXml";
  ASSERT_EQ(directory_text.size(), 99u);
  // Were the line taken whole, the directory would end in ExeXmltail and the profile written below
  // would not be found.
  write("C:\\PRTG_Path.Txt", directory_text + "tail\n");
  write(directory_text + "\\SAP1.P00");
  EXPECT_EQ(locate(), "");
  EXPECT_EQ(directory(), directory_text + "\\");
}

TEST_F(ProfileLocation, PathFileWithoutQualifyingLineMeansTheDriveRoot) {
  write("C:\\PRTG_Path.Txt", "nothing here\n");
  // The root is searched and the profile found there, but a bare backslash does not end in
  // ExeXml\, so the result is a refusal and not a missing profile.
  write("C:\\SAP1.P00");
  EXPECT_EQ(locate(), "Sorry, invalid Path-Usage...");
  EXPECT_EQ(directory(), "\\");
  EXPECT_EQ(reason(),
            "found in \\, but a profile is taken only from a directory ending in ExeXml\\: "
            "\\PRTG Network Monitor\\Custom Sensors\\ExeXml\\ or \\Custom Sensors\\ExeXml\\");
  // The copy in the root is still there; the probe below Custom Sensors is made first and now
  // succeeds, so the root is no longer used.
  write("C:\\Custom Sensors\\ExeXml\\SAP1.P00");
  EXPECT_EQ(locate(), "");
  EXPECT_EQ(directory(), "\\Custom Sensors\\ExeXml\\");
}

TEST_F(ProfileLocation, PathFileStopsTheSearch) {
  write("C:\\PRTG_Path.Txt", "D:\\PRTG\n");
  // Copies in a standard directory and in the working directory are both ignored: once the path
  // file exists, its directory replaces the rest of the search.
  write("C:\\Program Files\\" + std::string(kExeXml) + "SAP1.P00");
  write("SAP1.P00");
  EXPECT_EQ(locate(), "Error 1002: Profile SAP1.P00 is missing...");
  // In the order of the search: below the PathFile's directory, then the directory itself.
  EXPECT_EQ(reason(), "looked in D:\\PRTG\\" + std::string(kExeXml) +
                          ", D:\\PRTG\\Custom Sensors\\ExeXml\\ and D:\\PRTG\\, as "
                          "C:\\PRTG_Path.Txt has it");
}

// As Windows editors save a PathFile: a byte-order mark in front and blanks or tabs at a
// line's end are no part of the directory; saved as UTF-16 it names none, and says so.
TEST_F(ProfileLocation, PathFileAsWindowsEditorsSaveIt) {
  struct Case {
    const char* what;
    std::string content;
    std::string message;  // "" when found
    std::string reason;
  };
  const std::string utf16_reason = "C:\\PRTG_Path.Txt is saved as UTF-16; save it as ANSI";
  const Case cases[] = {
      {"a UTF-8 byte-order mark", std::string(kvtest::kUtf8Mark) + "D:\\PRTG\r\n", "", ""},
      {"a trailing blank", "D:\\PRTG \r\n", "", ""},
      {"trailing blanks and tabs after the backslash", "D:\\PRTG\\ \t \n", "", ""},
      {"a line of blanks after the directory", "D:\\PRTG\r\n   \r\n", "", ""},
      {"UTF-16", kvtest::in_utf16("D:\\PRTG\r\n"), "Error 1002: Profile SAP1.P00 is missing...",
       utf16_reason},
      {"UTF-16 without a mark", kvtest::in_utf16("D:\\PRTG\r\n", kvtest::Utf16::LittleEndianWithoutMark),
       "Error 1002: Profile SAP1.P00 is missing...", utf16_reason},
  };
  write("D:\\PRTG\\" + std::string(kExeXml) + "SAP1.P00");
  // Each case overwrites the path file while the profile stays where it is. locate_profile is
  // called directly because locate() does not keep the unreadable_file mark.
  for (const Case& c : cases) {
    write("C:\\PRTG_Path.Txt", c.content);
    request_.directory_part.clear();
    const MaybeFailure failure = locate_profile(request_, located_);
    EXPECT_EQ(failure ? failure->message : "", c.message) << c.what;
    // The reason counts when the failure is marked as an unreadable file; a UTF-16 case reported
    // as an ordinary missing profile would yield "" here and fail.
    EXPECT_EQ(failure && failure->unreadable_file ? failure->reason : "", c.reason) << c.what;
    if (!failure) {
      EXPECT_EQ(directory(), "D:\\PRTG\\" + std::string(kExeXml)) << c.what;
    }
  }
}

TEST_F(ProfileLocation, PathUsageCheckIgnoresCase) {
  // The case differs three ways: exexml in the path file, EXEXML on the drive and ExeXml in the
  // rule. The directory is reported as the path file spells it.
  write("C:\\PRTG_Path.Txt", "D:\\x\\exexml\n");
  write("D:\\x\\EXEXML\\SAP1.P00");
  EXPECT_EQ(locate(), "");
  EXPECT_EQ(directory(), "D:\\x\\exexml\\");
  // One letter more and the profile is still found, but the name no longer ends in ExeXml\, so it
  // is refused.
  write("C:\\PRTG_Path.Txt", "D:\\x\\ExeXmlz\n");
  write("D:\\x\\ExeXmlz\\SAP1.P00");
  EXPECT_EQ(locate(), "Sorry, invalid Path-Usage...");
}

TEST_F(ProfileLocation, NameCannotLeaveTheCustomSensorDirectory) {
  const std::string exexml = "C:\\Programme\\" + std::string(kExeXml);
  write(exexml + "SAP1.P00");
  write("C:\\Secret.P00");
  // Four steps up from \Programme\PRTG Network Monitor\Custom Sensors\ExeXml lead to the root of
  // C:, where Secret.P00 does exist. The name is therefore turned down for its '/', not because no
  // file is there.
  request_.profile_name = "../../../../Secret.P00";
  EXPECT_EQ(locate(), "Error 1002: Profile ../../../../Secret.P00 is missing...");
  EXPECT_EQ(reason(), "a name with '/' is not looked for in the custom-sensor directory");
}

}  // namespace
}  // namespace kolvameno
