// Odd files in place of those the sensor and its library read: a FIFO (which nobody ever
// writes), a link to a device that never runs dry, a file past its bound; and in place of
// the SDK's library also one cut short, one of the wrong word size, one that is no library.
// None may make a check wait, loop or crash; each is treated as the file's absence, or
// refused with its reason. Links in place of the files they write (the trace, SapRfc.ini, a
// profile the tool replaces): never written through, also when they lead nowhere. And what a
// check killed on the way leaves beside SapRfc.ini is taken away by a later one.
// And what keeps them from writing theirs (a directory under the name, a full disk, a
// read-only working directory): the check fails, and in the strict mode says truly why.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "e2e/harness.h"
#include "e2e/profile_template.h"
#include "e2e/sapsim_process.h"
#include "e2e/wine.h"
#include "support/expected_output.h"
#include "support/text_patterns.h"
#include "support/windows_saved.h"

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
  Link,        // a link to a file elsewhere, which a write through it would change
  DanglingLink,  // a link to a file that is not there, which a write through it would create
  CutShort,    // the SDK stand-in's first bytes only, as a copy that stopped
  OtherWordSize,  // the SDK stand-in, marked as a 32-bit library
  NoLibrary,   // a text under the SDK's name
};

bool is_link(Oddity oddity) { return oddity == Oddity::Link || oddity == Oddity::DanglingLink; }

// Which file is odd: by the sensor's name for it, or in the executable's directory.
struct OddFile {
  std::string windows_path;  // empty: `installation_file` beside the executable
  std::string installation_file;
  std::size_t bound = 0;  // for TooLarge
};

// The SDK's library beside the sensor: libsapnwrfc.so, or sapnwrfc.dll for Windows programs.
constexpr const char* kSdkLibrary = "(the SDK's library)";

struct OddCase {
  std::string name;
  OddFile file;
  Oddity oddity;
  std::vector<std::string> arguments;
  int exit_code;
  std::string output;
  std::string reason = "";  // what the trace says of the file, when not empty
  std::size_t cut = 0;      // for CutShort: the bytes kept
  bool per_destination_file = false;  // SapRfc.PRD in the working directory routes the check
  bool link_replaced = false;         // a link in the file's place is replaced by a file
};

// The stand-in's bytes made a 32-bit library: the word size its header tells, the ELF
// class or the PE optional header's magic (and the machine, x86).
void mark_as_32_bit(std::string& library) {
  if (library.compare(0, 2, "MZ") == 0) {
    std::size_t pe = 0;
    for (int i = 3; i >= 0; --i) pe = pe << 8 | static_cast<unsigned char>(library[0x3c + i]);
    library[pe + 4] = '\x4c';
    library[pe + 5] = '\x01';
    library[pe + 24] = '\x0b';
    library[pe + 25] = '\x01';
  } else {
    library[4] = '\x01';
  }
}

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
  const OddFile sdk{"", kSdkLibrary, 512u << 20};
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
    cases.push_back({name("LibrarySettings"), library_settings, oddity, check, 2, open_failed,
                     oddity == Oddity::TooLarge ? "Rfc32.cfg is larger than 65536 bytes"
                                                : "Rfc32.cfg is not a regular file"});
    // The SDK's library is not given to the loader: every open fails with the reason.
    cases.push_back({name("SdkLibrary"), sdk, oddity, check, 2, open_failed,
                     oddity == Oddity::TooLarge ? "the file is larger than 536870912 bytes"
                                                : "the file is not a regular file"});
    cases.push_back(
        {name("Settings"), settings, oddity, check, 2, unreadable_settings});
    if (oddity != Oddity::TooLarge) {
      // The failure is not traced, and the diagnosis finds no trace to read.
      cases.push_back({name("TraceFile"), trace, oddity, {"SAP1", "TRANID=FAIL"}, 2,
                       error_document("Error 1014: RFC-Failure raised ! - Look for Trace-File")});
    }
  }
  // Links where the sensor writes. The trace's block is not written through a link: the
  // diagnosis then reads the file the link leads to, which holds no error text, or none.
  const OddFile library_config{"SapRfc.ini", "", 0};
  const std::string failed_without_trace = "Error 1014: RFC-Failure raised ! - ";
  cases.push_back({"TraceFileLink", trace, Oddity::Link, {"SAP1", "TRANID=FAIL"}, 2,
                   error_document(failed_without_trace + "Please Check Trace-File !")});
  cases.push_back({"TraceFileDanglingLink", trace, Oddity::DanglingLink, {"SAP1", "TRANID=FAIL"},
                   2, error_document(failed_without_trace + "Look for Trace-File")});
  // The copy of SapRfc.PRD replaces a link in the place of SapRfc.ini.
  for (const Oddity oddity : {Oddity::Link, Oddity::DanglingLink}) {
    cases.push_back({oddity == Oddity::Link ? "SapRfcIniLink" : "SapRfcIniDanglingLink",
                     library_config, oddity, check, 0,
                     "* SapRfc.Ini.......: PRD<\n" + success_document(), "", 0, true, true});
  }
  // Cut where a copy or a download may stop: the loader would map what is not there.
  for (const std::size_t cut : {1024u, 64u * 1024, 200u * 1024}) {
    cases.push_back({"SdkLibraryCutAt" + std::to_string(cut), sdk, Oddity::CutShort, check, 2,
                     open_failed, "the file is cut short at " + std::to_string(cut) + " of ",
                     cut});
  }
  cases.push_back({"SdkLibraryOf32Bits", sdk, Oddity::OtherWordSize, check, 2, open_failed,
                   "the file is 32-bit; this program is 64-bit"});
  cases.push_back({"SdkLibraryThatIsNoLibrary", sdk, Oddity::NoLibrary, check, 2, open_failed,
                   "the file is not a "});
  return cases;
}

// Where a link in a case leads: a file of known content, or nowhere.
fs::path link_target(const Installation& install, Oddity oddity) {
  return install.root() / "elsewhere" / (oddity == Oddity::Link ? "passwd" : "created");
}
constexpr const char* kElsewhere = "root:x:0:0:root:/root:/bin/sh\n";

class OddFiles : public ::testing::TestWithParam<OddCase> {
 protected:
  static void SetUpTestSuite() { sim_ = std::make_unique<SapsimProcess>(kSystems); }
  static void TearDownTestSuite() { sim_.reset(); }

  static inline std::unique_ptr<SapsimProcess> sim_;
  // SapRfc.PRD, which routes the check to sapsim.
  void write_per_destination_file() {
    install_.write_file("SapRfc.PRD", "DEST=PRD\nTYPE=A\nASHOST=127.0.0.1\nSYSNR=00\n"
                                      "GWHOST=127.0.0.1\nGWSERV=" +
                                          std::to_string(sim_->port("PRD")) + "\n");
  }

  Installation install_;
};

TEST_P(OddFiles, AreNeverWaitedForNorReadWithoutEnd) {
  const OddCase& c = GetParam();
  if (is_link(c.oddity) && running_under_wine())
    GTEST_SKIP() << "Wine shows a host's link as the file it leads to, and makes none itself";
  const bool sdk_file = c.file.installation_file == kSdkLibrary;
  if (sdk_file && library_backend() != LibraryBackend::NwRfc)
    GTEST_SKIP() << "the SDK's library is the NwRfc backend's";
  const std::string standin = install_.launcher().sdk_standin_file().filename().string();
  install_.write_file(std::string(kSensorDirectory) + "SAP1.P00",
                      profile_for_port(sim_->port("PRD")));
  if (c.per_destination_file) write_per_destination_file();
  install_.write_file(std::string(kSensorDirectory) + "Dravilon.Prf",
                      "# Gsng: (any key)   SAP1.P00#\n");
  const fs::path odd = !c.file.windows_path.empty() ? install_.host_path(c.file.windows_path)
                       : sdk_file                    ? install_.bin() / standin
                                                     : install_.bin() / c.file.installation_file;
  const auto standin_bytes = [this] {
    std::ifstream built(install_.launcher().sdk_standin_file(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(built), std::istreambuf_iterator<char>());
  };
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
      if (sdk_file) {
        // Sparse: the bound is large, and nothing may read the file anyway.
        std::ofstream(odd, std::ios::binary).put('\0');
        fs::resize_file(odd, c.file.bound + 1);
      } else {
        install_.write_host_file(odd, std::string(c.file.bound + 1, '#'));
      }
      break;
    case Oddity::CutShort: {
      const std::string library = standin_bytes();
      ASSERT_GT(library.size(), c.cut);
      install_.write_host_file(odd, library.substr(0, c.cut));
      break;
    }
    case Oddity::OtherWordSize: {
      std::string library = standin_bytes();
      mark_as_32_bit(library);
      install_.write_host_file(odd, library);
      break;
    }
    case Oddity::NoLibrary:
      install_.write_host_file(odd, "NetWeaver RFC SDK\r\n");
      break;
    case Oddity::Link:
    case Oddity::DanglingLink:
      fs::create_directories(link_target(install_, Oddity::Link).parent_path());
      install_.write_host_file(link_target(install_, Oddity::Link), kElsewhere);
      fs::create_symlink(link_target(install_, c.oddity), odd, error);
      ASSERT_FALSE(error) << error.message();
      break;
  }

  RunOptions options;
  options.timeout = std::chrono::seconds(60);  // the harness kills a check that hangs
  const auto start = std::chrono::steady_clock::now();
  const RunResult r = install_.sensor(c.arguments, options);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
  EXPECT_EQ(r.exit_code, c.exit_code);
  EXPECT_EQ(kvtest::masked(r.out), install_.console(c.output));
  if (is_link(c.oddity)) {
    EXPECT_EQ(fs::is_symlink(odd), !c.link_replaced);
    EXPECT_EQ(install_.read_file(c.file.windows_path).has_value(), c.oddity == Oddity::Link ||
                                                                      c.link_replaced);
    std::ifstream in(link_target(install_, Oddity::Link), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), kElsewhere);
    EXPECT_FALSE(fs::exists(link_target(install_, Oddity::DanglingLink)));
  }
  if (!c.reason.empty()) {
    const std::string trace = install_.read_file("Dev_Rfc.Trc").value_or("");
    EXPECT_NE(trace.find(c.reason), std::string::npos) << trace;
  }
}

// A check killed while it copied SapRfc.PRD left its copy beside SapRfc.ini; the next check
// that copies takes it away once nothing can still write it (written more than five minutes
// ago by a process that no longer runs), and leaves one just written.
TEST_F(OddFiles, CopiesLeftBehindBesideSapRfcIniAreTakenAway) {
  install_.write_file(std::string(kSensorDirectory) + "SAP1.P00",
                      profile_for_port(sim_->port("PRD")));
  write_per_destination_file();
  const fs::path old_copy = install_.host_path("SapRfc.ini.999999999-1.tmp");
  const fs::path new_copy = install_.host_path("SapRfc.ini.999999998-1.tmp");
  install_.write_host_file(old_copy, "DEST=PRD\nTYPE=A\n");
  install_.write_host_file(new_copy, "DEST=PRD\nTYPE=A\n");
  fs::last_write_time(old_copy, fs::file_time_type::clock::now() - std::chrono::hours(1));
  const RunResult r = install_.sensor({"SAP1", "TRANID=SU01"});
  EXPECT_EQ(r.exit_code, 0) << r.out;
  EXPECT_FALSE(fs::exists(old_copy));
  EXPECT_TRUE(fs::exists(new_copy));
}

// kolvameno-profile new --force replaces a link in the profile's place by a file of its
// owner's alone, and leaves what the link leads to as it was; without --force even a link
// that leads nowhere is something there.
TEST_F(OddFiles, TheProfileToolReplacesALinkNotWhatItLeadsTo) {
  if (running_under_wine())
    GTEST_SKIP() << "Wine shows a host's link as the file it leads to, and makes none itself";
  std::error_code error;
  fs::create_directories(link_target(install_, Oddity::Link).parent_path());
  install_.write_host_file(link_target(install_, Oddity::Link), kElsewhere);
  fs::permissions(link_target(install_, Oddity::Link), fs::perms::owner_read |
                      fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
  const std::vector<std::string> arguments = {
      "new", "SAP1.P00", "--extcompany", "ACME", "--destination", "PRD", "--client", "100",
      "--user", "monitor", "--language", "E", "--mode", "R/3", "--hostname", "127.0.0.1",
      "--sysnr", "00", "--gwhost", "127.0.0.1", "--gwservice", "sapgw00"};
  RunOptions options;
  options.input = "s3cret pw\n";
  for (const Oddity oddity : {Oddity::Link, Oddity::DanglingLink}) {
    const fs::path profile = install_.host_path("SAP1.P00");
    fs::remove(profile, error);
    fs::create_symlink(link_target(install_, oddity), profile);
    if (oddity == Oddity::DanglingLink) {
      const RunResult refused = install_.run("kolvameno-profile", arguments, options);
      EXPECT_EQ(refused.exit_code, 1);
      EXPECT_NE(refused.err.find("exists; give --force"), std::string::npos) << refused.err;
      EXPECT_TRUE(fs::is_symlink(profile));
    }
    std::vector<std::string> forced = arguments;
    forced.push_back("--force");
    const RunResult made = install_.run("kolvameno-profile", forced, options);
    EXPECT_EQ(made.exit_code, 0) << made.err;
    EXPECT_FALSE(fs::is_symlink(profile));
    EXPECT_EQ(fs::status(profile).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(install_.run("kolvameno-profile", {"check", "SAP1.P00"}).exit_code, 0);
  }
  std::ifstream in(link_target(install_, Oddity::Link), std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), kElsewhere);
  EXPECT_FALSE(fs::exists(link_target(install_, Oddity::DanglingLink)));
}

INSTANTIATE_TEST_SUITE_P(Cases, OddFiles, ::testing::ValuesIn(odd_cases()),
                         [](const ::testing::TestParamInfo<OddCase>& param) {
                           return param.param.name;
                         });

// Files as Windows editors save them. Notepad's "UTF-8" puts a byte-order mark in front,
// which every program skips: a file refused for it before now reads. Its "Unicode" is
// UTF-16, which nothing can read: such a file is refused, the documented message as it
// always was and the reason told besides in the trace file (in the strict PRTG mode in the
// document's text and on standard error too). A console line before the document would make
// PRTG fail to read it: the default mode prints none without a mark of a trial.
enum class Saving {
  AsWritten,
  Utf8Mark,  // a UTF-8 byte-order mark in front
  Utf16,     // as Notepad's "Unicode"
};

// What a case lays out besides the standard files, and what else it expects.
struct SavedSetup {
  SavedSetup& file(const std::string& path, const std::string& content) {
    files.emplace_back(path, content);
    return *this;
  }
  SavedSetup& with_settings(const std::string& lines) {
    settings = lines;
    return *this;
  }
  SavedSetup& with_library_settings(const std::string& lines) {
    library_settings = lines;
    return *this;
  }
  SavedSetup& with_err(const std::string& text) {
    err = text;
    return *this;
  }
  SavedSetup& without_twin() {
    strict_twin = false;
    return *this;
  }

  // Files by Windows path ("{port}": PRD's port, "{profile}": the profile's bytes).
  std::vector<std::pair<std::string, std::string>> files;
  std::string settings;          // lines of Kolvameno.cfg
  std::string library_settings;  // lines of Rfc32.cfg
  std::string err;               // standard error, before console()
  bool strict_twin = true;
};

struct SavedCase {
  std::string name;
  OddFile file;  // the file saved so (by its Windows path, or beside the executable)
  Saving saving;
  std::vector<std::string> arguments;
  int exit_code;
  std::string output;  // standard output, before console()
  // What the trace file must hold (the reason of a refused file); "" for no such demand.
  std::string traced;
  SavedSetup setup;
};

std::vector<SavedCase> saved_cases() {
  const OddFile profile{std::string(kSensorDirectory) + "SAP1.P00", "", 0};
  const OddFile item_profile{std::string(kSensorDirectory) + "Dravilon.Prf", "", 0};
  const OddFile global_listing{std::string(kSensorDirectory) + "SAP Dravilon.Gbl", "", 0};
  const OddFile path_file{"C:\\PRTG_Path.Txt", "", 0};
  const OddFile per_destination{"SapRfc.PRD", "", 0};
  const OddFile library_settings{"", "Rfc32.cfg", 0};
  const OddFile settings{"", "Kolvameno.cfg", 0};
  // A path file that leads to the profile (none lies in the standard directories), and the
  // destination's own file.
  const auto via_path_file = [](const std::string& line) {
    return SavedSetup()
        .file("C:\\PRTG_Path.Txt", line)
        .file("D:\\PRTG\\PRTG Network Monitor\\Custom Sensors\\ExeXml\\SAP1.P00", "{profile}");
  };
  const SavedSetup own_file = SavedSetup().file(
      "SapRfc.PRD",
      "DEST=PRD\r\nTYPE=A\r\nASHOST=127.0.0.1\r\nSYSNR=00\r\nGWHOST=127.0.0.1\r\nGWSERV={port}\r\n");
  const std::vector<std::string> check = {"SAP1", "TRANID=SU01"};
  const std::vector<std::string> item = {"SAP1", "ITEM=Response:Time,TRANID=SU01"};
  const std::vector<std::string> global = {"GLOBAL", "STORE"};
  const std::string item_run = std::string(kvtest::kItemRunHead) +
                               kvtest::xml_channel("SAP1.P00") +
                               kvtest::item_summary("Response Time", 1, 1, 0);
  const std::string announced = "* SapRfc.Ini.......: PRD<\n";
  const auto refusal = [](const std::string& file) {
    return file + " is saved as UTF-16; save it as ANSI";
  };
  const auto told = [&refusal](const std::string& file) { return "* " + refusal(file) + "\n"; };
  const std::string open_failed = error_document("Error 1011: RFC-Open for PRD failed !");
  const std::string no_profile = "Error 1002: Profile SAP1.P00 is missing...";
  const std::string bad_profile = "Error 1006: Username in Profile SAP1.P00 is missing...";

  return {
      // A byte-order mark is skipped in every file that the programs read.
      {"ProfileWithAMark", profile, Saving::Utf8Mark, check, 0, success_document(), "", {}},
      {"ItemProfileWithAMark", item_profile, Saving::Utf8Mark, item, 0, item_run, "", {}},
      {"GlobalListingWithAMark", global_listing, Saving::Utf8Mark, global, 0, item_run, "", {}},
      {"PathFileWithAMark", path_file, Saving::Utf8Mark, check, 0, success_document(), "",
       via_path_file("D:\\PRTG\r\n")},
      {"SettingsWithAMark", settings, Saving::Utf8Mark, check, 0, success_document(), "",
       SavedSetup().with_settings("OutputMode=EXEXML\n")},
      {"LibrarySettingsWithAMark", library_settings, Saving::Utf8Mark, check, 0,
       success_document(), "", SavedSetup().with_library_settings("CallTimeoutMs=15000\r\n")},
      {"PerDestinationFileWithAMark", per_destination, Saving::Utf8Mark, check, 0,
       announced + success_document(), "", own_file},
      // Rfc32.cfg's keys in any letter case, as Kolvameno.cfg's; the path file's lines
      // without the blanks and tabs at their ends.
      {"LibrarySettingsKeysInAnyCase", library_settings, Saving::AsWritten, check, 0,
       success_document(), "",
       SavedSetup().with_library_settings("calltimeoutms=15000\nCONNECTTIMEOUTMS=5000\n")},
      {"PathFileWithTrailingBlanks", path_file, Saving::AsWritten, check, 0, success_document(),
       "", via_path_file("D:\\PRTG \t\r\n")},
      // Saved as UTF-16: refused, with the message its reading meets first.
      {"ProfileInUtf16", profile, Saving::Utf16, check, 2,
       error_document(bad_profile), refusal("SAP1.P00"), {}},
      // A listed profile is told of in the trace only: a console line would land inside the
      // document of the item run.
      {"ListedProfileInUtf16", profile, Saving::Utf16, item, 0,
       std::string(kvtest::kItemRunHead) + kvtest::xml_channel("SAP1.P00") +
           kvtest::item_summary("Response Time", 1, 0, 1),
       refusal("SAP1.P00"), {}},
      {"ItemProfileInUtf16", item_profile, Saving::Utf16, item, 2,
       error_document("Error 1025: Global Server Listing missing..."),
       refusal("Dravilon.Prf"), {}},
      {"GlobalListingInUtf16", global_listing, Saving::Utf16, global, 2,
       error_document("Error 1030: Global Sensor STORE not found..."),
       refusal("SAP Dravilon.Gbl"), {}},
      {"PathFileInUtf16", path_file, Saving::Utf16, check, 2,
       error_document(no_profile), refusal("C:\\PRTG_Path.Txt"),
       via_path_file("D:\\PRTG\r\n")},
      // A settings file that cannot be read asks for no strict mode: no twin.
      {"SettingsInUtf16", settings, Saving::Utf16, check, 2,
       error_document("Error 1090: Settings-File Kolvameno.cfg cannot be read..."),
       refusal("Kolvameno.cfg"), SavedSetup().with_settings("OutputMode=EXEXML\n").without_twin()},
      // A trial from a console (a mark) gets the console line, also for the settings file,
      // which is read once the command line has told that the run is a trial.
      {"SettingsInUtf16InATrial", settings, Saving::Utf16, {"SAP1", "TRANID=SU01#"}, 2,
       told("Kolvameno.cfg") +
           error_document("Error 1090: Settings-File Kolvameno.cfg cannot be read..."),
       refusal("Kolvameno.cfg"), SavedSetup().with_settings("OutputMode=EXEXML\n").without_twin()},
      {"LibrarySettingsInUtf16", library_settings, Saving::Utf16, check, 2, open_failed,
       refusal("Rfc32.cfg"), SavedSetup().with_library_settings("CallTimeoutMs=15000\r\n")},
      {"PerDestinationFileInUtf16", per_destination, Saving::Utf16, check, 2,
       announced + open_failed, refusal("SapRfc.PRD"), own_file},
      // In the strict PRTG mode the document's text says it too.
      {"ProfileInUtf16Strict", profile, Saving::Utf16, check, 2,
       error_document(bad_profile + " - " + refusal("SAP1.P00")), refusal("SAP1.P00"),
       SavedSetup().with_settings("Strict=Yes\n").with_err(told("SAP1.P00"))},
      {"PathFileInUtf16Strict", path_file, Saving::Utf16, check, 2,
       error_document(no_profile + " - " + refusal("C:\\PRTG_Path.Txt")),
       refusal("C:\\PRTG_Path.Txt"),
       via_path_file("D:\\PRTG\r\n")
           .with_settings("Strict=Yes\n")
           .with_err(told("C:\\PRTG_Path.Txt"))},
  };
}

class SavedFiles : public ::testing::TestWithParam<SavedCase> {
 protected:
  static void SetUpTestSuite() { sim_ = std::make_unique<SapsimProcess>(kSystems); }
  static void TearDownTestSuite() { sim_.reset(); }

  static inline std::unique_ptr<SapsimProcess> sim_;
  Installation install_;
};

// `bytes` as the case saves them.
std::string saved(const std::string& bytes, Saving saving) {
  switch (saving) {
    case Saving::AsWritten: return bytes;
    case Saving::Utf8Mark: return std::string(kvtest::kUtf8Mark) + bytes;
    case Saving::Utf16: return kvtest::in_utf16(bytes);
  }
  return bytes;
}

TEST_P(SavedFiles, AreReadWithoutTheirMarkOrRefusedSayingWhy) {
  const SavedCase& c = GetParam();
  const std::string profile = profile_for_port(sim_->port("PRD"));
  install_.write_file(std::string(kSensorDirectory) + "SAP1.P00", profile);
  install_.write_file(std::string(kSensorDirectory) + "Dravilon.Prf",
                      "# Gsng: (any key)   SAP1.P00#\r\n");
  install_.write_file(std::string(kSensorDirectory) + "SAP Dravilon.Gbl",
                      "# GSNG: STORE     : SAP1.P00#\r\n"
                      "# GSNX: STORE     : Item=Response:Time TRANID=SU01,Sensor=\"SAP "
                      "Kolvameno\"\r\n");
  const SavedSetup& setup = c.setup;
  for (auto [path, content] : setup.files) {
    if (content == "{profile}") content = profile;
    if (const auto at = content.find("{port}"); at != std::string::npos)
      content.replace(at, 6, std::to_string(sim_->port("PRD")));
    install_.write_file(path, content);
  }
  if (!setup.settings.empty()) install_.write_settings(setup.settings);
  if (!setup.library_settings.empty()) install_.write_library_settings(setup.library_settings);
  const fs::path file = c.file.windows_path.empty() ? install_.bin() / c.file.installation_file
                                                    : install_.host_path(c.file.windows_path);
  std::ifstream in(file, std::ios::binary);
  ASSERT_TRUE(in) << file;
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  install_.write_host_file(file, saved(bytes, c.saving));

  RunOptions options;
  options.strict_twin = setup.strict_twin;
  const RunResult r = install_.sensor(c.arguments, options);
  EXPECT_EQ(kvtest::masked(r.out), install_.console(c.output));
  EXPECT_EQ(r.err, install_.console(setup.err));
  EXPECT_EQ(r.exit_code, c.exit_code);
  if (!c.traced.empty()) {
    EXPECT_NE(install_.read_file("Dev_Rfc.Trc").value_or("").find(c.traced), std::string::npos)
        << install_.read_file("Dev_Rfc.Trc").value_or("(no trace file)");
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, SavedFiles, ::testing::ValuesIn(saved_cases()),
                         [](const ::testing::TestParamInfo<SavedCase>& param) {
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

class UnwritableFiles : public ::testing::TestWithParam<UnwritableCase> {
 protected:
  static void SetUpTestSuite() { sim_ = std::make_unique<SapsimProcess>(kSystems); }
  static void TearDownTestSuite() { sim_.reset(); }

  static inline std::unique_ptr<SapsimProcess> sim_;
  Installation install_;
};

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
