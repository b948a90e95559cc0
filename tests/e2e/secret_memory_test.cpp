// The password in the sensor's memory while it waits for its transaction's answer: every
// copy of it is wiped once the logon has been sent, so none is left to find, whichever way the
// check logs on (the open-option record, or the connect string of a per-destination file) and
// whichever backend carries the logon. And the sensor has asked for no core dump.
//
// The scan reads /proc/<pid>/mem of the running sensor. The sensor makes itself not dumpable,
// so only a reader with CAP_SYS_PTRACE may read it: root. Run by another user, the cases are
// skipped with that reason; run as root, a memory that cannot be read fails them.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/visible_text.h"
#include "e2e/harness.h"
#include "e2e/sapsim_process.h"
#include "e2e/wine.h"
#include "support/text_patterns.h"

namespace kolvameno::e2e {
namespace {

using Clock = std::chrono::steady_clock;

// 8 characters: the open pads it with blanks to 10, so its padded form holds it too.
constexpr const char* kPassword = "Zq7!mWx9";
constexpr const char* kCallLine = "call RFC_CALL_TRANSACTION_USING";

const std::string kSystems = std::string(R"(
[system PRD]
logon = 100 MONITOR )") + kPassword + R"(
call-delay-ms = 1500
)";

constexpr const char* kProfilePath =
    "C:\\Program Files\\PRTG Network Monitor\\Custom Sensors\\ExeXml\\SAP1.P00";

struct Form {
  std::string name;
  std::string bytes;
};

// The password as the sensor and its library hold it: its 8-bit characters, and the 16-bit
// units of the NetWeaver RFC SDK's texts.
std::vector<Form> forms_of(const std::string& password) {
  std::string wide;
  for (const char c : password) {
    wide.push_back(c);
    wide.push_back('\0');
  }
  return {{"the password", password}, {"the password in 16-bit units", wide}};
}

std::string read_text(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::size_t count_of(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++count;
  return count;
}

// Whether the process still runs (it has not ended, nor been left a zombie).
bool still_running(int pid) {
  const std::string stat = read_text("/proc/" + std::to_string(pid) + "/stat");
  const std::size_t state = stat.rfind(')');
  return state != std::string::npos && state + 2 < stat.size() && stat[state + 2] != 'Z';
}

struct MemoryScan {
  bool made = false;       // the scan ran while the sensor waited for the call's answer
  std::string problem;     // why it did not, or why the memory could not be read
  std::size_t bytes = 0;   // read
  std::string core_limit;  // the "Max core file size" line of /proc/<pid>/limits
  std::vector<std::string> found;
};

constexpr unsigned long long kLargestMapping = 1ull << 30;
constexpr const char* kNoPtrace =
    " (run as root, yet without CAP_SYS_PTRACE, as in a container that drops it?)";

// Reads every readable mapping of process `pid` and notes where a form of the password lies.
void scan_memory(int pid, const std::vector<Form>& forms, MemoryScan& scan) {
  const std::string proc = "/proc/" + std::to_string(pid);
  std::istringstream limits(read_text(proc + "/limits"));
  for (std::string line; std::getline(limits, line);)
    if (line.rfind("Max core file size", 0) == 0) scan.core_limit = line;

  const int mem = open((proc + "/mem").c_str(), O_RDONLY | O_CLOEXEC);
  if (mem < 0) {
    scan.problem = "cannot open " + proc + "/mem: " + std::strerror(errno) + kNoPtrace;
    return;
  }
  std::size_t longest = 0;
  for (const Form& form : forms) longest = std::max(longest, form.bytes.size());
  int last_error = 0;
  std::istringstream maps(read_text(proc + "/maps"));
  for (std::string line; std::getline(maps, line);) {
    unsigned long long start = 0;
    unsigned long long end = 0;
    char permissions[5] = "";
    if (std::sscanf(line.c_str(), "%llx-%llx %4s", &start, &end, permissions) != 3) continue;
    if (permissions[0] != 'r') continue;
    // The sanitizers' shadow memory: terabytes, mostly never touched, and no buffer of the
    // program's. The program's own mappings are a few MiB.
    if (end - start > kLargestMapping) continue;
    const std::size_t path_at = line.find('/') != std::string::npos ? line.find('/')
                                                                     : line.find('[');
    const std::string mapping = path_at != std::string::npos ? line.substr(path_at)
                                                             : "[anonymous]";
    // Read in pieces that overlap by a form's length, so that none is missed at a seam.
    std::string piece(1 << 20, '\0');
    for (unsigned long long at = start; at < end;) {
      const std::size_t want = static_cast<std::size_t>(std::min<unsigned long long>(
          piece.size(), end - at));
      const ssize_t got = pread(mem, piece.data(), want, static_cast<off_t>(at));
      if (got <= 0) {
        last_error = errno;
        break;  // a mapping the kernel does not hand out ([vvar], [vsyscall])
      }
      scan.bytes += static_cast<std::size_t>(got);
      const std::string_view read(piece.data(), static_cast<std::size_t>(got));
      for (const Form& form : forms) {
        for (std::size_t hit = read.find(form.bytes); hit != std::string_view::npos;
             hit = read.find(form.bytes, hit + 1)) {
          std::ostringstream where;
          where << form.name << " at 0x" << std::hex << at + hit << " in " << mapping;
          // What lies around it tells whose buffer it is (a frame, a connect string).
          const std::size_t from = hit > 32 ? hit - 32 : 0;
          where << ": " << visible_text(read.substr(from, form.bytes.size() + 64));
          scan.found.push_back(where.str());
        }
      }
      if (static_cast<std::size_t>(got) < want || at + got >= end) break;
      at += static_cast<unsigned long long>(got) - (longest - 1);
    }
  }
  close(mem);
  if (scan.bytes == 0) {
    scan.problem =
        "no byte of " + proc + "/mem could be read: " + std::strerror(last_error) + kNoPtrace;
  }
}

struct ScanCase {
  const char* name;
  bool per_destination_file;  // the connect string of RfcOpenEx, else the record of RfcOpen
};

class SecretMemory : public ::testing::TestWithParam<ScanCase> {
 protected:
  static void SetUpTestSuite() {
    if (running_under_wine()) return;
    sim_ = std::make_unique<SapsimProcess>(kSystems, std::chrono::seconds(10),
                                          std::vector<std::string>{"--verbose"});
  }
  static void TearDownTestSuite() { sim_.reset(); }

  static inline std::unique_ptr<SapsimProcess> sim_;
  Installation install_;
};

TEST_P(SecretMemory, NoCopyOfThePasswordOutlivesTheLogon) {
  if (running_under_wine()) GTEST_SKIP() << "the scan reads the memory of a Linux process";
  if (geteuid() != 0) {
    GTEST_SKIP() << "the sensor is not dumpable: only root (CAP_SYS_PTRACE) may read its memory";
  }
  const std::uint16_t port = sim_->port("PRD");
  RunOptions input;
  input.input = std::string(kPassword) + "\n";
  const RunResult made = install_.run(
      "kolvameno-profile",
      {"new", "written.P00", "--extcompany", "Test", "--destination", "PRD", "--client", "100",
       "--user", "monitor", "--language", "E", "--mode", "R/3", "--hostname", "127.0.0.1",
       "--sysnr", "00", "--gwhost", "127.0.0.1", "--gwservice", std::to_string(port)},
      input);
  ASSERT_EQ(made.exit_code, 0) << made.out << made.err;
  install_.write_file(kProfilePath, install_.read_file("written.P00").value_or(""));
  fs::remove(install_.work() / "written.P00");
  if (GetParam().per_destination_file) {
    install_.write_file("SapRfc.PRD", "DEST=PRD\nTYPE=A\nASHOST=127.0.0.1\nSYSNR=00\n"
                                      "GWHOST=127.0.0.1\nGWSERV=" + std::to_string(port) + "\n");
  }

  MemoryScan scan;
  RunOptions options;
  options.strict_twin = false;  // one run, one scan
  const std::size_t calls_before = count_of(sim_->output(), kCallLine);
  options.while_running = [&scan, calls_before](int pid) {
    // The logon is made and sent once the system has the call; it answers 1.5 s later.
    const auto give_up = Clock::now() + std::chrono::seconds(10);
    while (count_of(sim_->output(), kCallLine) == calls_before) {
      if (Clock::now() > give_up || !still_running(pid)) {
        scan.problem = "the sensor's call never reached the simulated system";
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    scan_memory(pid, forms_of(kPassword), scan);
    if (!still_running(pid) && scan.problem.empty())
      scan.problem = "the sensor ended before its memory was read whole";
    scan.made = scan.problem.empty();
  };
  // The sensor starts with core dumps allowed, so that the limit it runs with is its own.
  rlimit core{};
  getrlimit(RLIMIT_CORE, &core);
  const rlimit unlimited{RLIM_INFINITY, RLIM_INFINITY};
  ASSERT_EQ(setrlimit(RLIMIT_CORE, &unlimited), 0) << std::strerror(errno);
  const RunResult r = install_.sensor({"SAP1", "TRANID=SU01"}, options);
  setrlimit(RLIMIT_CORE, &core);
  EXPECT_EQ(r.exit_code, 0) << r.out;

  ASSERT_TRUE(scan.made) << scan.problem;
  EXPECT_GT(scan.bytes, 0u);
  for (const std::string& place : scan.found) ADD_FAILURE() << "found " << place;
  EXPECT_TRUE(scan.found.empty()) << scan.found.size() << " copies in " << scan.bytes
                                  << " bytes of memory";
  // Nor would a crash write a core dump.
  EXPECT_TRUE(kvtest::matches_whole(scan.core_limit, "Max core file size +0 +0 +bytes *"))
      << scan.core_limit;
}

INSTANTIATE_TEST_SUITE_P(Cases, SecretMemory,
                         ::testing::Values(ScanCase{"OpenOptionRecord", false},
                                           ScanCase{"ConnectString", true}),
                         [](const ::testing::TestParamInfo<ScanCase>& param) {
                           return std::string(param.param.name);
                         });

}  // namespace
}  // namespace kolvameno::e2e
