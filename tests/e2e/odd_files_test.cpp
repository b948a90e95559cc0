// Odd files in place of those the sensor and its library read: a FIFO (which nobody ever
// writes), a link to a device that never runs dry, a file past its bound; and in place of
// the SDK's library also one cut short, one of the wrong word size, one that is no library.
// None may make a check wait, loop or crash; each is treated as the file's absence, or
// refused with its reason.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "e2e/harness.h"
#include "e2e/profile_template.h"
#include "e2e/sapsim_process.h"
#include "support/expected_output.h"

namespace kolvameno::e2e {
namespace {

constexpr const char* kSystems = R"(
[system PRD]
logon = 100 MONITOR secret
[transaction PRD FAIL]
outcome = failure Transaction FAIL is locked
)";

constexpr const char* kSensorDirectory =
    "C:\\Program Files\\PRTG Network Monitor\\Custom Sensors\\ExeXml\\";

enum class Oddity {
  Fifo,        // a FIFO: opening it to read would wait for a writer for ever
  EndlessDevice,  // a link to /dev/zero: reading it would never end
  TooLarge,    // a regular file one byte past the bound of its kind
  CutShort,    // the SDK stand-in's first bytes only, as a copy that stopped
  OtherWordSize,  // the SDK stand-in, marked as a 32-bit library
  NoLibrary,   // a text under the SDK's name
};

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

class OddFiles : public ::testing::TestWithParam<OddCase> {
 protected:
  static void SetUpTestSuite() { sim_ = std::make_unique<SapsimProcess>(kSystems); }
  static void TearDownTestSuite() { sim_.reset(); }

  static inline std::unique_ptr<SapsimProcess> sim_;
  Installation install_;
};

TEST_P(OddFiles, AreNeverWaitedForNorReadWithoutEnd) {
  const OddCase& c = GetParam();
  const bool sdk_file = c.file.installation_file == kSdkLibrary;
  if (sdk_file && library_backend() != LibraryBackend::NwRfc)
    GTEST_SKIP() << "the SDK's library is the NwRfc backend's";
  const std::string standin = install_.launcher().sdk_standin_file().filename().string();
  install_.write_file(std::string(kSensorDirectory) + "SAP1.P00",
                      profile_for_port(sim_->port("PRD")));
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
  }

  RunOptions options;
  options.timeout = std::chrono::seconds(60);  // the harness kills a check that hangs
  const auto start = std::chrono::steady_clock::now();
  const RunResult r = install_.sensor(c.arguments, options);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
  EXPECT_EQ(r.exit_code, c.exit_code);
  EXPECT_EQ(kvtest::masked(r.out), install_.console(c.output));
  if (!c.reason.empty()) {
    const std::string trace = install_.read_file("Dev_Rfc.Trc").value_or("");
    EXPECT_NE(trace.find(c.reason), std::string::npos) << trace;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, OddFiles, ::testing::ValuesIn(odd_cases()),
                         [](const ::testing::TestParamInfo<OddCase>& param) {
                           return param.param.name;
                         });

}  // namespace
}  // namespace kolvameno::e2e
