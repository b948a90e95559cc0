// Odd files in place of those the sensor and its library read: a FIFO (which nobody ever
// writes), a link to a device that never runs dry, a file past its bound. None may make a
// check wait or loop; each is treated as the file's absence, or refused with its reason.
// And what keeps them from writing theirs (a directory under the name, a full disk, a
// read-only working directory): the check fails, and in the strict mode says truly why.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "e2e/harness.h"
#include "e2e/profile_template.h"
#include "e2e/sapsim_process.h"
#include "e2e/wine.h"
#include "support/expected_output.h"
#include "support/text_patterns.h"

namespace kolvameno::e2e {
namespace {

// QAS knows no logon of the profile: it refuses it.
constexpr const char* kSystems = R"(
[system PRD]
logon = 100 MONITOR secret
[transaction PRD FAIL]
outcome = failure Transaction FAIL is locked
[system QAS]
logon = 100 MONITOR other
)";

constexpr const char* kSensorDirectory =
    "C:\\Program Files\\PRTG Network Monitor\\Custom Sensors\\ExeXml\\";

enum class Oddity {
  Fifo,        // a FIFO: opening it to read would wait for a writer for ever
  EndlessDevice,  // a link to /dev/zero: reading it would never end
  TooLarge,    // a regular file one byte past the bound of its kind
};

// Which file is odd: by the sensor's name for it, or in the executable's directory.
struct OddFile {
  std::string windows_path;  // empty: `installation_file` beside the executable
  std::string installation_file;
  std::size_t bound = 0;  // for TooLarge
};

struct OddCase {
  std::string name;
  OddFile file;
  Oddity oddity;
  std::vector<std::string> arguments;
  int exit_code;
  std::string output;
};

std::string success_document() {
  return kvtest::xml_document("(PRD) SAP Kolvameno: TranId = SU01 (Respones-Times)");
}

std::vector<OddCase> odd_cases() {
  const OddFile profile{std::string(kSensorDirectory) + "SAP1.P00", "", 1u << 20};
  // A listing may be far larger than a profile: a million entries fit.
  const OddFile item_profile{std::string(kSensorDirectory) + "Dravilon.Prf", "", 32u << 20};
  const OddFile path_file{"C:\\PRTG_Path.Txt", "", 1u << 20};
  const OddFile per_destination{"SapRfc.PRD", "", 8u << 20};
  const OddFile trace{"Dev_Rfc.Trc", "", 0};
  const OddFile library_settings{"", "Rfc32.cfg", 64u << 10};
  const OddFile settings{"", "Kolvameno.cfg", 1u << 20};
  const std::vector<std::string> check = {"SAP1", "TRANID=SU01"};
  const std::string missing_profile = error_document("Error 1002: Profile SAP1.P00 is missing...");
  const std::string open_failed = error_document("Error 1011: RFC-Open for PRD failed !");
  const std::string unreadable_settings =
      error_document("Error 1090: Settings-File Kolvameno.cfg cannot be read...");
  std::vector<OddCase> cases;
  for (const Oddity oddity : {Oddity::Fifo, Oddity::EndlessDevice, Oddity::TooLarge}) {
    const std::string kind = oddity == Oddity::Fifo            ? "Fifo"
                             : oddity == Oddity::EndlessDevice ? "EndlessDevice"
                                                               : "TooLarge";
    const auto name = [&kind](const char* file) { return std::string(file) + kind; };
    // A profile that cannot be read is one that is missing.
    cases.push_back({name("Profile"), profile, oddity, check, 2, missing_profile});
    // So is the item profile, for the profile location that looks for it.
    cases.push_back({name("ItemProfile"), item_profile, oddity,
                     {"SAP1", "ITEM=Response:Time"}, 2,
                     error_document("Error 1002: Profile Dravilon.Prf is missing...")});
    // A path file that cannot be read counts as absent: the standard directories are tried.
    cases.push_back({name("PathFile"), path_file, oddity, check, 0, success_document()});
    // A per-destination file that cannot be read counts as none: the option record is used.
    cases.push_back(
        {name("PerDestinationFile"), per_destination, oddity, check, 0, success_document()});
    // The library's settings are refused with their reason: every open fails.
    cases.push_back({name("LibrarySettings"), library_settings, oddity, check, 2,
                     open_failed});
    cases.push_back(
        {name("Settings"), settings, oddity, check, 2, unreadable_settings});
    if (oddity != Oddity::TooLarge) {
      // The failure is not traced, and the diagnosis finds no trace to read.
      cases.push_back({name("TraceFile"), trace, oddity, {"SAP1", "TRANID=FAIL"}, 2,
                       error_document("Error 1014: RFC-Failure raised ! - Look for Trace-File")});
    }
  }
  return cases;
}

class WithSystems : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { sim_ = std::make_unique<SapsimProcess>(kSystems); }
  static void TearDownTestSuite() { sim_.reset(); }

  static inline std::unique_ptr<SapsimProcess> sim_;
  Installation install_;
};

class OddFiles : public WithSystems, public ::testing::WithParamInterface<OddCase> {};

TEST_P(OddFiles, AreNeverWaitedForNorReadWithoutEnd) {
  const OddCase& c = GetParam();
  install_.write_file(std::string(kSensorDirectory) + "SAP1.P00",
                      profile_for_port(sim_->port("PRD")));
  install_.write_file(std::string(kSensorDirectory) + "Dravilon.Prf",
                      "# Gsng: (any key)   SAP1.P00#\n");
  const fs::path odd = c.file.windows_path.empty() ? install_.bin() / c.file.installation_file
                                                   : install_.host_path(c.file.windows_path);
  std::error_code error;
  fs::remove(odd, error);
  fs::create_directories(odd.parent_path(), error);
  switch (c.oddity) {
    case Oddity::Fifo:
      ASSERT_EQ(::mkfifo(odd.c_str(), 0600), 0) << odd;
      break;
    case Oddity::EndlessDevice:
      fs::create_symlink("/dev/zero", odd, error);
      ASSERT_FALSE(error) << error.message();
      break;
    case Oddity::TooLarge:
      install_.write_host_file(odd, std::string(c.file.bound + 1, '#'));
      break;
  }

  RunOptions options;
  options.timeout = std::chrono::seconds(60);  // the harness kills a check that hangs
  const auto start = std::chrono::steady_clock::now();
  const RunResult r = install_.sensor(c.arguments, options);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
  EXPECT_EQ(r.exit_code, c.exit_code);
  EXPECT_EQ(kvtest::masked(r.out), install_.console(c.output));
  if (c.file.installation_file == "Rfc32.cfg") {
    const std::string reason = c.oddity == Oddity::TooLarge ? "Rfc32.cfg is larger than 65536 bytes"
                                                            : "Rfc32.cfg is not a regular file";
    EXPECT_NE(install_.read_file("Dev_Rfc.Trc").value_or("").find(reason), std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, OddFiles, ::testing::ValuesIn(odd_cases()),
                         [](const ::testing::TestParamInfo<OddCase>& param) {
                           return param.param.name;
                         });

// What keeps the check from writing the files it writes in the working directory: the copy
// of SapRfc.<destination> into SapRfc.ini, and the library's trace.
enum class Obstacle {
  LibraryConfigDirectory,  // a directory named SapRfc.ini: the copy cannot be put in place
  TraceDirectory,          // a directory named Dev_Rfc.Trc: no trace block can be written
  FullDisk,                // a file-size limit of a few bytes stands for a full disk
  ReadOnlyDirectory,       // no file can be made in the working directory
};

struct UnwritableCase {
  std::string name;
  Obstacle obstacle;
  bool per_destination_file;  // SapRfc.PRD in the working directory
  const char* system;         // PRD takes the logon, QAS refuses it
  bool strict;
  // What the strict mode's Error 1011 appends ({dir}: the working directory); the default
  // mode keeps its text.
  std::string reason;
};

std::vector<UnwritableCase> unwritable_cases() {
  const std::string refused =
      " - Name or password is incorrect (repeat logon) (Dev_Rfc.Trc cannot be written in the "
      "working directory)";
  const std::string in_the_way =
      " - SapRfc.ini cannot be made in the working directory {dir}: a directory of that name "
      "is in the way";
  return {
      {"SapRfcIniIsADirectory", Obstacle::LibraryConfigDirectory, true, "PRD", false, ""},
      {"SapRfcIniIsADirectoryStrict", Obstacle::LibraryConfigDirectory, true, "PRD", true,
       in_the_way},
      {"FullDisk", Obstacle::FullDisk, true, "PRD", false, ""},
      {"FullDiskStrict", Obstacle::FullDisk, true, "PRD", true,
       " - SapRfc.ini cannot be made in the working directory {dir}: {why}"},
      {"ReadOnlyDirectoryStrict", Obstacle::ReadOnlyDirectory, true, "PRD", true,
       " - the working directory {dir} cannot be written: Dev_Rfc.Trc and SapRfc.ini cannot "
       "be made there"},
      // The library was asked, and its trace could not be written: its last error says why.
      {"TraceIsADirectoryStrict", Obstacle::TraceDirectory, false, "QAS", true, refused},
      {"FullDiskForTheTraceStrict", Obstacle::FullDisk, false, "QAS", true, refused},
  };
}

class UnwritableFiles : public WithSystems,
                        public ::testing::WithParamInterface<UnwritableCase> {};

// The working directory as the sensor names it: under Wine, the C: directory that the
// harness gives it.
std::string shown_working_directory(const Installation& install) {
  if (running_under_wine()) return "C:\\e2e-work";
  return fs::canonical(install.work()).string();
}

TEST_P(UnwritableFiles, EndInError1011WithATrueReason) {
  const UnwritableCase& c = GetParam();
  if (c.obstacle == Obstacle::ReadOnlyDirectory && geteuid() == 0)
    GTEST_SKIP() << "root writes into a read-only directory all the same";
  install_.write_file(std::string(kSensorDirectory) + "SAP1.P00",
                      profile_for_port(sim_->port(c.system)));
  if (c.strict) install_.write_settings("Strict=Yes\n");
  if (c.per_destination_file) {
    install_.write_file("SapRfc.PRD", "DEST=PRD\nTYPE=A\nASHOST=127.0.0.1\nSYSNR=00\n"
                                      "GWHOST=127.0.0.1\nGWSERV=" +
                                          std::to_string(sim_->port(c.system)) + "\n");
  }
  RunOptions options;
  switch (c.obstacle) {
    case Obstacle::LibraryConfigDirectory:
      fs::create_directory(install_.work() / "SapRfc.ini");
      break;
    case Obstacle::TraceDirectory:
      fs::create_directory(install_.work() / "Dev_Rfc.Trc");
      break;
    case Obstacle::FullDisk:
      options.file_size_limit = 8;
      break;
    case Obstacle::ReadOnlyDirectory:
      fs::permissions(install_.work(), fs::perms::owner_read | fs::perms::owner_exec);
      break;
  }
  const RunResult r = install_.sensor({"SAP1", "TRANID=SU01"}, options);
  fs::permissions(install_.work(), fs::perms::owner_all);

  std::string message = "Error 1011: RFC-Open for PRD failed !" + c.reason;
  const std::string dir = shown_working_directory(install_);
  if (const auto at = message.find("{dir}"); at != std::string::npos) message.replace(at, 5, dir);
  // The system's own words for a write past the limit: natively "File too large", under Wine
  // what the C runtime makes of Wine's disk-full error.
  const std::vector<std::string> why = kvtest::first_match(r.out, "made in the working "
                                                                  "directory .*?: ([^<]+)</Text>");
  if (const auto at = message.find("{why}"); at != std::string::npos) {
    ASSERT_EQ(why.size(), 2u) << r.out;
    EXPECT_TRUE(running_under_wine() || why[1] == "File too large") << why[1];
    message.replace(at, 5, why[1]);
  }
  // The console line of the per-destination file goes to standard error in the strict mode.
  const std::string line = c.per_destination_file && !c.strict ? "* SapRfc.Ini.......: PRD<\n"
                                                               : "";
  EXPECT_EQ(r.out, install_.console(line + error_document(message)));
  EXPECT_EQ(r.exit_code, 2);
}

INSTANTIATE_TEST_SUITE_P(Cases, UnwritableFiles, ::testing::ValuesIn(unwritable_cases()),
                         [](const ::testing::TestParamInfo<UnwritableCase>& param) {
                           return param.param.name;
                         });

}  // namespace
}  // namespace kolvameno::e2e
