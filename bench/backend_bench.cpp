// backend_bench: what the NwRfc backend costs per check, against the simulator backend on the
// same exchange.
//
//   backend_bench BUILD_DIR [ROUNDS]
//
// BUILD_DIR holds kolvameno, kolvameno-profile, sapsim, bench/bare_check, bench/peak_rss and
// nwrfc-standin/libsapnwrfc.so. Two PRTG-like installations are laid out, each with an
// Rfc32.cfg of its own beside the sensor (the library reads it there): one runs the simulator
// backend, the other the NwRfc backend with the SDK stand-in beside it, which carries the
// calls over the same protocol to the same sapsim. So both make the same exchange with the
// same system, and what differs is the backend: loading the SDK, describing the call, 16-bit
// texts, the thread that watches the SDK's waits. (The stand-in's own work counts on the
// NwRfc side: the backend's share is at most the difference.)
//
// Measured in interleaved rounds against a system without delays, after warm-up rounds: a
// whole sensor check (kolvameno ZER TRANID=SU01, process start to exit) with each backend,
// and bare_check beside each sensor, the library calls of one check and nothing else, whose
// own microseconds of open, call and close show where a difference lies. Target: the median
// of the paired quotients NwRfc / Simulator of the sensor check at most 1.1. Then the peak
// resident memory of a check with each.
// POSIX only. Exit code 0 when the target is met, 1 when it is missed, 2 when the benchmark
// could not run.
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "installation.h"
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

// The microseconds bare_check tells of its open, call and close, one list each.
struct Phases {
  std::vector<double> open, call, close;
};

Phases phases_of(const std::vector<bench::Run>& runs) {
  Phases phases;
  for (const bench::Run& run : runs) {
    std::istringstream line(run.out);
    double us[3] = {0, 0, 0};
    if (!(line >> us[0] >> us[1] >> us[2]))
      throw std::runtime_error("bare_check told no times: " + run.out);
    phases.open.push_back(us[0] / 1000);
    phases.call.push_back(us[1] / 1000);
    phases.close.push_back(us[2] / 1000);
  }
  return phases;
}

void print_row(const char* name, const std::vector<double>& simulator,
               const std::vector<double>& nwrfc, const char* unit) {
  const double a = bench::median(simulator);
  const double b = bench::median(nwrfc);
  std::printf("| %s | %.3f %s | %.3f %s | %+.3f %s |\n", name, a, unit, b, unit, b - a, unit);
}

int body(int argc, char** argv) {
  if (argc < 2) throw std::runtime_error("usage: backend_bench BUILD_DIR [ROUNDS]");
  const fs::path build = fs::absolute(argv[1]);
  const int rounds = argc > 2 ? std::stoi(argv[2]) : 1000;

  sapsim::Process sim(build / "sapsim", kSapsimConfig);
  const std::uint16_t port = sim.port("ZER");
  bench::Installation simulator(build / "kolvameno");
  bench::Installation nwrfc(build / "kolvameno");
  for (bench::Installation* install : {&simulator, &nwrfc}) {
    install->write_profile(build / "kolvameno-profile", "ZER.P00", "ZER", port);
    fs::copy_file(build / "bench" / "bare_check", install->sensor().parent_path() / "bare_check");
  }
  bench::write_text(simulator.sensor().parent_path() / "Rfc32.cfg", "Backend=Simulator\n");
  bench::write_text(nwrfc.sensor().parent_path() / "Rfc32.cfg", "Backend=NwRfc\n");
  fs::copy_file(build / "nwrfc-standin" / "libsapnwrfc.so",
                nwrfc.sensor().parent_path() / "libsapnwrfc.so");

  const auto check = [](const bench::Installation& install) {
    return std::vector<std::string>{install.sensor().string(), "ZER", "TRANID=SU01"};
  };
  const auto bare = [port](const bench::Installation& install) {
    return std::vector<std::string>{(install.sensor().parent_path() / "bare_check").string(),
                                    "127.0.0.1", std::to_string(port), "100", "MONITOR",
                                    "secret", "SU01", "--times"};
  };
  const auto document = [](const bench::Run& run) {
    return run.exit_code == 0 && run.out.find("<Channel>Response Time</Channel>") != std::string::npos;
  };
  const auto runs = bench::interleaved(
      {{"check, simulator backend", check(simulator), simulator.work(), document},
       {"check, NwRfc backend", check(nwrfc), nwrfc.work(), document},
       {"bare exchange, simulator backend", bare(simulator), simulator.work()},
       {"bare exchange, NwRfc backend", bare(nwrfc), nwrfc.work()}},
      rounds, std::max(3, rounds / 50));
  const Phases simulated = phases_of(runs[2]);
  const Phases sdk = phases_of(runs[3]);
  const std::vector<double> ratios = bench::paired_ratios(runs[1], runs[0]);
  const bench::Spread ratio = bench::spread_of(ratios);

  std::vector<double> peak_simulator, peak_nwrfc;
  for (int i = 0; i < std::max(5, rounds / 20); ++i) {
    peak_simulator.push_back(bench::peak_kib(build / "bench" / "peak_rss", check(simulator),
                                             simulator.work()));
    peak_nwrfc.push_back(
        bench::peak_kib(build / "bench" / "peak_rss", check(nwrfc), nwrfc.work()));
  }
  sim.stop();

  std::printf("| Median of %d interleaved rounds | Simulator backend | NwRfc backend | Difference |\n"
              "|---|---|---|---|\n",
              rounds);
  print_row("sensor check, wall", bench::wall_times(runs[0]), bench::wall_times(runs[1]), "ms");
  print_row("bare exchange, wall", bench::wall_times(runs[2]), bench::wall_times(runs[3]), "ms");
  print_row("open, in the process", simulated.open, sdk.open, "ms");
  print_row("call, in the process", simulated.call, sdk.call, "ms");
  print_row("close, in the process", simulated.close, sdk.close, "ms");
  print_row("peak RSS of a check", peak_simulator, peak_nwrfc, "KiB");
  const bool met = ratio.median <= kTargetRatio;
  std::printf("\nSensor check, NwRfc / Simulator, paired by round: median %.3f (least %.3f, "
              "greatest %.3f); target at most %.1f: %s\n",
              ratio.median, ratio.min, ratio.max, kTargetRatio, met ? "met" : "MISSED");
  return met ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) { return bench::guarded_main("backend_bench", body, argc, argv); }
