// backend_bench: what the NwRfc backend costs per check, against the simulator backend on the
// same exchange.
//
//   backend_bench BUILD_DIR [RUNS]
//
// BUILD_DIR holds kolvameno, kolvameno-profile, sapsim, bench/bare_check and
// nwrfc-standin/libsapnwrfc.so. Two installations are laid out, each with an Rfc32.cfg of its
// own beside the programs (the library reads it there): one runs the simulator backend, the
// other the NwRfc backend with the SDK stand-in beside it, which carries the calls over the
// same protocol to the same sapsim. So both make the same exchange with the same system, and
// what differs is the backend: loading the SDK, describing the call, 16-bit texts, the worker
// thread that bounds the SDK's waits. (The stand-in's own work counts on the NwRfc side: the
// backend's share is at most the difference.)
//
// Measured in each, alternating, after warm-up runs, RUNS times against a system without
// delays: a whole sensor check (kolvameno ZER TRANID=SU01, process start to exit; the target
// applies to it: median(NwRfc) / median(Simulator) at most 1.1), and bare_check, the library
// calls of one check and nothing else, with its own microseconds of open, call and close
// (where the difference lies), and peak resident memory.
// POSIX only. Exit code 0 when the target is met, 1 when it is missed, 2 when the benchmark
// could not run.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "measure.h"
#include "sapsim/launch/process.h"

namespace fs = std::filesystem;

namespace {

constexpr double kTargetRatio = 1.1;

constexpr const char* kSapsimConfig = R"(
[system ZER]
logon = 100 MONITOR secret
[transaction ZER SU01]
outcome = success
message = S 00 344 SAPMSYST | 0020
)";

struct Sample {
  std::vector<double> check_ms;
  std::vector<double> wall_ms;
  std::vector<double> rss_kib;
  std::vector<double> open_us, call_us, close_us;
};

void write_text(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

// One sensor check and one bare check of the installation in `directory`, added to `sample`.
void measure(const fs::path& directory, const std::vector<std::string>& arguments,
             Sample& sample) {
  const bench::Run check =
      bench::run({(directory / "kolvameno").string(), "ZER", "TRANID=SU01"}, directory);
  if (check.exit_code != 0 || check.out.find("<Channel>Response Time</Channel>") == std::string::npos)
    throw std::runtime_error("the check in " + directory.string() + " failed with exit code " +
                             std::to_string(check.exit_code) + ":\n" + check.out);
  sample.check_ms.push_back(check.wall_ms);
  std::vector<std::string> argv{(directory / "bare_check").string()};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  const bench::Run run = bench::run(argv, directory);
  std::istringstream line(run.out);
  double us[3] = {0, 0, 0};
  if (run.exit_code != 0 || !(line >> us[0] >> us[1] >> us[2]))
    throw std::runtime_error("bare_check in " + directory.string() + " failed with exit code " +
                             std::to_string(run.exit_code) + ": " + run.out);
  sample.wall_ms.push_back(run.wall_ms);
  sample.rss_kib.push_back(static_cast<double>(run.max_rss_kib));
  sample.open_us.push_back(us[0]);
  sample.call_us.push_back(us[1]);
  sample.close_us.push_back(us[2]);
}

int body(int argc, char** argv) {
  if (argc < 2) throw std::runtime_error("usage: backend_bench BUILD_DIR [RUNS]");
  const fs::path build = fs::absolute(argv[1]);
  const int runs = argc > 2 ? std::stoi(argv[2]) : 1000;

  char pattern[] = "/tmp/kolvameno-backend-bench-XXXXXX";
  if (!mkdtemp(pattern)) throw std::runtime_error("mkdtemp failed");
  const fs::path root = pattern;
  const fs::path simulator = root / "simulator";
  const fs::path nwrfc = root / "nwrfc";
  sapsim::Process sim(build / "sapsim", kSapsimConfig);
  const std::string port = std::to_string(sim.port("ZER"));
  // The sensor in an output mode that opens the profile in its working directory (no
  // custom-sensor directory to lay out), the programs and the profile in one directory.
  for (const fs::path& directory : {simulator, nwrfc}) {
    fs::create_directories(directory);
    for (const char* program : {"kolvameno", "kolvameno-profile"})
      fs::copy_file(build / program, directory / program);
    fs::copy_file(build / "bench" / "bare_check", directory / "bare_check");
    write_text(directory / "Kolvameno.cfg", "OutputMode=Mirvale\n");
    const bench::Run made = bench::run(
        {(directory / "kolvameno-profile").string(), "new", "ZER.P00", "--extcompany", "Bench",
         "--destination", "ZER", "--client", "100", "--user", "MONITOR", "--language", "E",
         "--mode", "R/3", "--hostname", "127.0.0.1", "--sysnr", "00", "--gwhost", "127.0.0.1",
         "--gwservice", port},
        directory, "secret\n");
    if (made.exit_code != 0) throw std::runtime_error("kolvameno-profile failed: " + made.out);
  }
  write_text(simulator / "Rfc32.cfg", "Backend=Simulator\n");
  write_text(nwrfc / "Rfc32.cfg", "Backend=NwRfc\n");
  fs::copy_file(build / "nwrfc-standin" / "libsapnwrfc.so", nwrfc / "libsapnwrfc.so");

  const std::vector<std::string> arguments = {"127.0.0.1", port,  "100",    "MONITOR",
                                              "secret",    "SU01", "--times"};
  Sample ignored, simulated, sdk;
  for (int i = 0; i < 20; ++i) {
    measure(simulator, arguments, ignored);
    measure(nwrfc, arguments, ignored);
  }
  for (int i = 0; i < runs; ++i) {
    measure(simulator, arguments, simulated);
    measure(nwrfc, arguments, sdk);
  }
  sim.stop();
  fs::remove_all(root);

  const double cs = bench::median(simulated.check_ms);
  const double cn = bench::median(sdk.check_ms);
  const double ratio = cn / cs;
  const double s = bench::median(simulated.wall_ms);
  const double n = bench::median(sdk.wall_ms);
  std::printf("| Measure (median of %d) | Simulator backend | NwRfc backend | Difference |\n"
              "|---|---|---|---|\n",
              runs);
  std::printf("| sensor check, wall | %.3f ms | %.3f ms | %+.3f ms |\n", cs, cn, cn - cs);
  std::printf("| bare check, wall | %.3f ms | %.3f ms | %+.3f ms |\n", s, n, n - s);
  const auto row = [](const char* name, const std::vector<double>& a, const std::vector<double>& b) {
    const double x = bench::median(a) / 1000.0;
    const double y = bench::median(b) / 1000.0;
    std::printf("| %s, in the process | %.3f ms | %.3f ms | %+.3f ms |\n", name, x, y, y - x);
  };
  row("open", simulated.open_us, sdk.open_us);
  row("call", simulated.call_us, sdk.call_us);
  row("close", simulated.close_us, sdk.close_us);
  std::printf("| peak RSS | %.0f KiB | %.0f KiB | %+.0f KiB |\n\n",
              bench::median(simulated.rss_kib), bench::median(sdk.rss_kib),
              bench::median(sdk.rss_kib) - bench::median(simulated.rss_kib));
  const bool met = ratio <= kTargetRatio;
  std::printf("Sensor check, NwRfc / Simulator: %.3f (target at most %.1f): %s; bare check: %.3f\n",
              ratio, kTargetRatio, met ? "met" : "MISSED", n / s);
  return met ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) { return bench::guarded_main("backend_bench", body, argc, argv); }
