// The fault matrix: a single check against every way a system, the network or the host can
// fail it. Each case ends with the exit code and the whole document the sensor owes the
// monitoring host, within the worst case that the library's timeouts allow, with either
// backend of the library: the NwRfc backend's SDK (the stand-in) waits without end where
// the system keeps silent, and hangs in its load or its version query where the host's case
// says so. Then an item run that must go on past a system that does not answer.
//
// The system is a scripted hostile server (e2e/hostile_server.h) that misbehaves at one
// step: the logon, the call or the logoff. Rfc32.cfg sets short timeouts, so that every case
// is quick; the worst case of a check is the connect timeout and three call timeouts.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "e2e/harness.h"
#include "e2e/hostile_server.h"
#include "e2e/profile_template.h"
#include "e2e/wine.h"
#include "support/expected_output.h"

namespace kolvameno::e2e {
namespace {

using Step = HostileServer::Step;
using Misbehaviour = HostileServer::Misbehaviour;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr int kConnectMs = 1000;
constexpr int kCallMs = 1000;
constexpr milliseconds kSlowAnswer{2500};  // past the call timeout

constexpr const char* kProfilePath =
    "C:\\Program Files\\PRTG Network Monitor\\Custom Sensors\\ExeXml\\SAP1.P00";

const std::string kOpenFailed = error_document("Error 1011: RFC-Open for PRD failed !");
const std::string kAnnounced = "* SapRfc.Ini.......: PRD<\n";

std::string success_document() {
  return kvtest::xml_document("(PRD) SAP Kolvameno: TranId = SU01 (Respones-Times)");
}

std::string receive_report(const char* key, const char* status) {
  return kvtest::rfc_error_report("RfcReceive", key, status);
}

// How the NwRfc backend reports a connection the SDK found broken: the SDK's words.
const std::string kSdkBrokenReport =
    receive_report("RFC_COMMUNICATION_FAILURE", "RFC_COMMUNICATION_FAILURE");

// Where the check's connection goes.
enum class Partner { Hostile, Refused, FullBacklog };

// What else is wrong on the host.
enum class Host {
  Fine,
  UnwritableWorkingDirectory,
  FileSizeLimit,       // 4 KiB: the copy of a larger SapRfc.PRD cannot be written
  OutputFileTooSmall,  // standard output into a file the limit cuts at 100 bytes
  // The NwRfc backend's SDK not where an administrator put it (beside the sensor, or by
  // NwRfcLibrary=), but in the working directory (natively also on LD_LIBRARY_PATH), where
  // anyone who can write there could plant one: it is not loaded.
  SdkOnlyInTheWorkingDirectory,
  // NwRfcLibrary=sdk/<file>, relative: taken below the sensor's directory, where it is; an
  // SDK of a release too old lies at that path below the working directory.
  SdkBelowTheProgramsDirectory,
  SdkStuckInLoad,      // the SDK's start never returns, inside the system's loader
  SdkStuckInVersion,   // the SDK's RfcGetVersion never returns
};

struct FaultCase {
  const char* name;
  Partner partner;
  Step step;
  Misbehaviour misbehaviour;
  Host host;
  bool per_destination_file;  // a SapRfc.PRD lies in the working directory
  int exit_code;
  std::string output;        // as written, "\n" line ends; measured values and texts masked
  milliseconds worst_case;   // what the library's timeouts allow this case
  std::string nwrfc_output = "";  // where the NwRfc backend's texts differ from `output`
};

const milliseconds kOpenWorst{kConnectMs + kCallMs};
const milliseconds kCallWorst{kConnectMs + 2 * kCallMs};
const milliseconds kCheckWorst{kConnectMs + 3 * kCallMs};

std::vector<FaultCase> fault_cases() {
  const auto hostile = [](const char* name, Step step, Misbehaviour misbehaviour, int exit_code,
                          std::string output, milliseconds worst,
                          std::string nwrfc_output = "") {
    return FaultCase{name, Partner::Hostile, step, misbehaviour, Host::Fine, false, exit_code,
                     std::move(output), worst, std::move(nwrfc_output)};
  };
  const char* const timeout = "RFC_ERROR_TIMEOUT";
  const char* const communication = "RFC_ERROR_COMMUNICATION";
  const char* const protocol = "RFC_ERROR_PROTOCOL";
  return {
      {"Refused", Partner::Refused, Step::Logon, Misbehaviour::None, Host::Fine, false, 2,
       kOpenFailed, milliseconds(kConnectMs)},
      {"FullBacklog", Partner::FullBacklog, Step::Logon, Misbehaviour::None, Host::Fine, false, 2,
       kOpenFailed, kOpenWorst},
      hostile("SilentAtLogon", Step::Logon, Misbehaviour::Silent, 2, kOpenFailed, kOpenWorst),
      hostile("DroppedAtLogon", Step::Logon, Misbehaviour::Drop, 2, kOpenFailed, kOpenWorst),
      hostile("GarbageAtLogon", Step::Logon, Misbehaviour::Garbage, 2, kOpenFailed, kOpenWorst),
      hostile("TruncatedAtLogon", Step::Logon, Misbehaviour::Truncated, 2, kOpenFailed,
              kOpenWorst),
      hostile("OversizedAtLogon", Step::Logon, Misbehaviour::Oversized, 2, kOpenFailed,
              kOpenWorst),
      hostile("SlowAtLogon", Step::Logon, Misbehaviour::Slow, 2, kOpenFailed, kOpenWorst),
      // A connection that fails during the call makes the library call the error handler:
      // the RFC error report, exit code 1.
      hostile("SilentAtCall", Step::Call, Misbehaviour::Silent, 1,
              receive_report(timeout, "NO ANSWER"), kCallWorst),
      hostile("DroppedAtCall", Step::Call, Misbehaviour::Drop, 1,
              receive_report(communication, "CONNECTION CLOSED"), kCallWorst, kSdkBrokenReport),
      hostile("GarbageAtCall", Step::Call, Misbehaviour::Garbage, 1,
              receive_report(protocol, "MALFORMED ANSWER"), kCallWorst, kSdkBrokenReport),
      hostile("TruncatedAtCall", Step::Call, Misbehaviour::Truncated, 1,
              receive_report(communication, "CONNECTION CLOSED"), kCallWorst, kSdkBrokenReport),
      hostile("OversizedAtCall", Step::Call, Misbehaviour::Oversized, 1,
              receive_report(protocol, "MALFORMED ANSWER"), kCallWorst, kSdkBrokenReport),
      hostile("SlowAtCall", Step::Call, Misbehaviour::Slow, 1,
              receive_report(timeout, "NO ANSWER"), kCallWorst),
      // The check is done before the logoff: whatever the logoff meets, it succeeded.
      hostile("SilentAtLogoff", Step::Logoff, Misbehaviour::Silent, 0, success_document(),
              kCheckWorst),
      hostile("DroppedAtLogoff", Step::Logoff, Misbehaviour::Drop, 0, success_document(),
              kCheckWorst),
      hostile("GarbageAtLogoff", Step::Logoff, Misbehaviour::Garbage, 0, success_document(),
              kCheckWorst),
      hostile("TruncatedAtLogoff", Step::Logoff, Misbehaviour::Truncated, 0, success_document(),
              kCheckWorst),
      hostile("OversizedAtLogoff", Step::Logoff, Misbehaviour::Oversized, 0, success_document(),
              kCheckWorst),
      hostile("SlowAtLogoff", Step::Logoff, Misbehaviour::Slow, 0, success_document(),
              kCheckWorst),
      // Nothing can be written in the working directory: not the trace, not SapRfc.ini.
      {"UnwritableWorkingDirectory", Partner::Hostile, Step::Logon, Misbehaviour::None,
       Host::UnwritableWorkingDirectory, false, 0, success_document(), kCheckWorst},
      {"UnwritableWorkingDirectoryAndAFailure", Partner::Refused, Step::Logon,
       Misbehaviour::None, Host::UnwritableWorkingDirectory, false, 2, kOpenFailed,
       milliseconds(kConnectMs)},
      {"UnwritableWorkingDirectoryForSapRfcIni", Partner::Hostile, Step::Logon,
       Misbehaviour::None, Host::UnwritableWorkingDirectory, true, 2, kAnnounced + kOpenFailed,
       kCheckWorst},
      // Writes that fail for lack of space.
      {"SapRfcIniPastTheFileSizeLimit", Partner::Hostile, Step::Logon, Misbehaviour::None,
       Host::FileSizeLimit, true, 2, kAnnounced + kOpenFailed, kCheckWorst},
      {"DocumentPastTheFileSizeLimit", Partner::Hostile, Step::Logon, Misbehaviour::None,
       Host::OutputFileTooSmall, false, 2, "", kCheckWorst},
      // Libraries only from where an administrator put them.
      {"SdkOnlyInTheWorkingDirectory", Partner::Hostile, Step::Logon, Misbehaviour::None,
       Host::SdkOnlyInTheWorkingDirectory, false, 2, kOpenFailed, kCheckWorst},
      {"SdkBelowTheProgramsDirectory", Partner::Hostile, Step::Logon, Misbehaviour::None,
       Host::SdkBelowTheProgramsDirectory, false, 0, success_document(), kCheckWorst},
      // The SDK never gets as far as the logon: the load has the logon's bound.
      {"SdkStuckInItsLoad", Partner::Hostile, Step::Logon, Misbehaviour::None,
       Host::SdkStuckInLoad, false, 2, kOpenFailed, kOpenWorst},
      {"SdkStuckInItsVersionQuery", Partner::Hostile, Step::Logon, Misbehaviour::None,
       Host::SdkStuckInVersion, false, 2, kOpenFailed, kOpenWorst},
  };
}

// Makes a directory unwritable, also for root (whom access rights do not stop): by its
// immutable attribute as root, by its access rights otherwise. Restored at the end.
class UnwritableDirectory {
 public:
  explicit UnwritableDirectory(const fs::path& directory) : directory_(fs::canonical(directory)) {
    if (geteuid() != 0) {
      fs::permissions(directory_, fs::perms::owner_write | fs::perms::group_write |
                                      fs::perms::others_write,
                      fs::perm_options::remove);
      done_ = true;
      return;
    }
    const int fd = ::open(directory_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int flags = 0;
    if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
      flags_ = flags;
      flags |= FS_IMMUTABLE_FL;
      done_ = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    if (fd >= 0) ::close(fd);
  }
  ~UnwritableDirectory() {
    if (!done_) return;
    if (geteuid() != 0) {
      fs::permissions(directory_, fs::perms::owner_write, fs::perm_options::add);
      return;
    }
    const int fd = ::open(directory_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
      ::ioctl(fd, FS_IOC_SETFLAGS, &flags_);
      ::close(fd);
    }
  }
  UnwritableDirectory(const UnwritableDirectory&) = delete;
  UnwritableDirectory& operator=(const UnwritableDirectory&) = delete;
  bool done() const { return done_; }

 private:
  fs::path directory_;
  int flags_ = 0;
  bool done_ = false;
};

bool loads_the_sdk(Host host) {
  return host == Host::SdkOnlyInTheWorkingDirectory || host == Host::SdkBelowTheProgramsDirectory;
}

class FaultMatrix : public ::testing::TestWithParam<FaultCase> {
 protected:
  void lay_out(std::uint16_t port, bool per_destination_file, std::string library_lines = "") {
    install_.write_file(kProfilePath, profile_for_port(port));
    install_.write_library_settings(library_lines + "ConnectTimeoutMs=" +
                                    std::to_string(kConnectMs) + "\nCallTimeoutMs=" +
                                    std::to_string(kCallMs) + "\n");
    if (per_destination_file) {
      // Larger than the file-size limit of its case; it routes to the same system.
      install_.write_file("SapRfc.PRD", "DEST=PRD\r\nGWHOST=127.0.0.1\r\nGWSERV=" +
                                            std::to_string(port) + "\r\n" +
                                            std::string(64 * 1024, '*') + "\r\n");
    }
  }

  Installation install_;
};

// What the trace names as the reason of a case whose SDK hangs: the step, and the bound of
// the first open, which the load shares.
std::string stuck_reason(Host host) {
  return (host == Host::SdkStuckInLoad ? "its load did not end" : "RfcGetVersion did not return") +
         std::string(" within ") + std::to_string(kOpenWorst.count()) + " ms";
}

TEST_P(FaultMatrix, EndsWithItsExitCodeAndAWholeDocumentInTime) {
  const FaultCase& c = GetParam();
  const bool nwrfc = library_backend() == LibraryBackend::NwRfc;
  const bool stuck_sdk = c.host == Host::SdkStuckInLoad || c.host == Host::SdkStuckInVersion;
  if (stuck_sdk && !nwrfc) GTEST_SKIP() << "the NwRfc backend's own case";
  std::unique_ptr<HostileServer> server;
  std::unique_ptr<FullBacklog> backlog;
  std::uint16_t port = 0;
  switch (c.partner) {
    case Partner::Hostile:
      server = std::make_unique<HostileServer>(c.step, c.misbehaviour, kSlowAnswer);
      port = server->port();
      break;
    case Partner::Refused:
      port = refused_port();
      break;
    case Partner::FullBacklog:
      backlog = std::make_unique<FullBacklog>();
      port = backlog->port();
      break;
  }
  RunOptions options;
  if (loads_the_sdk(c.host)) {
    if (library_backend() != LibraryBackend::NwRfc) GTEST_SKIP() << "the NwRfc backend's own case";
    // The SDK stand-in goes where the case says, and nowhere else.
    const fs::path standin = install_.launcher().sdk_standin_file();
    const fs::path file = standin.filename();
    fs::remove(install_.bin() / file);
    std::string library_lines;  // after the backend's own line
    if (c.host == Host::SdkOnlyInTheWorkingDirectory) {
      fs::copy_file(standin, install_.work() / file);
      options.environment.emplace_back("LD_LIBRARY_PATH", install_.work().string());
    } else {
      fs::create_directories(install_.bin() / "sdk");
      fs::create_directories(install_.work() / "sdk");
      fs::copy_file(standin, install_.bin() / "sdk" / file);
      fs::copy_file(standin.parent_path() / "old" / file, install_.work() / "sdk" / file);
      library_lines += "NwRfcLibrary=sdk/" + file.string() + "\n";
    }
    lay_out(port, c.per_destination_file, library_lines);
  } else {
    lay_out(port, c.per_destination_file);
  }
  if (HasFatalFailure()) return;

  // The harness kills a sensor that hangs; the case's own bound is checked below.
  options.timeout = c.worst_case + std::chrono::seconds(30);
  // The hostile server serves one connection at a time: a slow answer keeps it busy past
  // the end of a first run, so the strict lane's twin would leave the run a busy partner.
  if (c.partner == Partner::Hostile && c.misbehaviour == Misbehaviour::Slow) {
    options.strict_twin = false;
  }
  std::optional<UnwritableDirectory> unwritable;
  if (c.host == Host::UnwritableWorkingDirectory) {
    install_.sensor({});  // the working directory takes its place (under Wine, on drive C:)
    unwritable.emplace(install_.work());
    if (!unwritable->done()) GTEST_SKIP() << "cannot make a directory unwritable here";
  }
  if (c.host == Host::FileSizeLimit) options.file_size_limit = 4096;
  if (c.host == Host::OutputFileTooSmall) {
    options.file_size_limit = 100;
    options.output_file = install_.root() / "output.txt";
  }
  if (stuck_sdk) {
    options.environment.emplace_back("NWRFC_STANDIN_STUCK",
                                     c.host == Host::SdkStuckInLoad ? "load" : "version");
  }

  const Clock::time_point start = Clock::now();
  const RunResult r = install_.sensor({"SAP1", "TRANID=SU01"}, options);
  const auto elapsed = std::chrono::duration_cast<milliseconds>(Clock::now() - start);

  EXPECT_EQ(r.exit_code, c.exit_code);
  const std::string& output = nwrfc && !c.nwrfc_output.empty() ? c.nwrfc_output : c.output;
  EXPECT_EQ(kvtest::library_texts_masked(kvtest::masked(r.out)), install_.console(output));
  // The library's bound, and room for starting the program (under Wine: Wine itself).
  const milliseconds start_up = running_under_wine() ? std::chrono::seconds(15)
                                                     : std::chrono::seconds(5);
  EXPECT_LT(elapsed, c.worst_case + start_up);
  if (c.host == Host::OutputFileTooSmall) {
    // What was written is cut; the exit code tells that the document did not arrive.
    EXPECT_LE(fs::file_size(*options.output_file), 100u);
  }
  if (c.host == Host::UnwritableWorkingDirectory) {
    EXPECT_FALSE(fs::exists(install_.work() / "Dev_Rfc.Trc"));
    EXPECT_FALSE(fs::exists(install_.work() / "SapRfc.ini"));
  }
  if (c.host == Host::SdkOnlyInTheWorkingDirectory) {
    const std::string trace = install_.read_file("Dev_Rfc.Trc").value_or("");
    EXPECT_NE(trace.find("======> NetWeaver RFC SDK not loaded: "), std::string::npos) << trace;
  }
  if (stuck_sdk) {
    const std::string trace = install_.read_file("Dev_Rfc.Trc").value_or("");
    EXPECT_NE(trace.find(stuck_reason(c.host)), std::string::npos) << trace;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, FaultMatrix, ::testing::ValuesIn(fault_cases()),
                         [](const ::testing::TestParamInfo<FaultCase>& param) {
                           return std::string(param.param.name);
                         });

// An item run in the strict PRTG mode over PRA, HOS2 (which never answers the call) and PRA
// again: the error handler returns there, and the run goes on after the call timeout to the
// next system, whatever the SDK still waits for.
TEST(FaultedItemRun, InStrictModeGoesOnPastASystemThatDoesNotAnswer) {
  constexpr int kShortCallMs = 300;
  HostileServer answering(Step::Call, Misbehaviour::None);
  HostileServer silent(Step::Call, Misbehaviour::Silent);
  Installation install;
  const std::string directory =
      "C:\\Program Files\\PRTG Network Monitor\\Custom Sensors\\ExeXml\\";
  install.write_file(directory + "PRA.P00", profile_for_port(answering.port()));
  install.write_file(directory + "HOS2.P00", profile_for_port(silent.port()));
  install.write_file(directory + "Dravilon.Prf", "# Gsng: ------------PRA.P00#HOS2.P00#PRA.P00#\n");
  install.write_settings("Strict=Yes\n");
  install.write_library_settings("ConnectTimeoutMs=" + std::to_string(kConnectMs) +
                                 "\nCallTimeoutMs=" + std::to_string(kShortCallMs) + "\n");
  RunOptions options;
  options.timeout = std::chrono::seconds(60);
  const Clock::time_point start = Clock::now();
  const RunResult r = install.sensor({"SAP1", "ITEM=Response:Time,TRANID=SU01"}, options);
  const auto elapsed = std::chrono::duration_cast<milliseconds>(Clock::now() - start);
  // The silent system's channel warns, the summary names its failure (the library's words,
  // which name the partner's port), and the system listed twice gets a name of its own.
  const std::string out = kvtest::masked(r.out);
  const std::string channels =
      install.console(kvtest::kItemRunHead + kvtest::xml_channel("PRA.P00") +
                      kvtest::xml_warned_channel("HOS2.P00") + kvtest::xml_channel("PRA.P00 (2)"));
  EXPECT_EQ(out.substr(0, channels.size()), channels);
  EXPECT_NE(out.find("<Text>(***) Response Time: NoSystems=3, Processed=2, Failed=1 - HOS2.P00: "
                     "Error 1014: RFC-Failure raised ! - "),
            std::string::npos)
      << out;
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_NE(r.err.find("RFC_ERROR_TIMEOUT"), std::string::npos) << r.err;
  // The silent system costs its call timeout, the others next to nothing.
  const milliseconds start_up = running_under_wine() ? std::chrono::seconds(15)
                                                     : std::chrono::seconds(5);
  EXPECT_LT(elapsed, milliseconds(kShortCallMs) + start_up);
}

}  // namespace
}  // namespace kolvameno::e2e
