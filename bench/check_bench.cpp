// check_bench: what one sensor check costs, how true its times are, and how much memory it
// takes, measured against sapsim on loopback.
//
//   check_bench BUILD_DIR [RUNS]
//
// BUILD_DIR holds kolvameno, kolvameno-profile, sapsim and bench/bare_check. The benchmark
// lays out a PRTG-like installation in a temporary directory (profiles in the custom-sensor
// directory of drive C:, written by kolvameno-profile), starts sapsim with two systems and
// then measures, each as the median of many runs:
//
//   1. own cost: the wall time of a whole successful check (process start to exit) against
//      a system without delays, beside bare_check, which makes the same library calls and
//      nothing else; the difference is the sensor's own cost, the quotient its ratio;
//   2. fidelity: the four reported times against a system told to wait 50 ms at the logon,
//      200 ms in the call and 30 ms at the logoff: how far each lies above its delay (never
//      below it, at most 3 ms above as a median); bare_check's own microsecond timings of
//      the same exchanges show what the wire took;
//   3. peak resident memory of the sensor process (getrusage of the child).
//
// Runs of the sensor and of bare_check alternate, so that both see the same machine.
// POSIX only. Exit code 0 when every target is met, 1 when one is missed, 2 when the
// benchmark itself could not run.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "measure.h"
#include "sapsim/launch/process.h"

namespace fs = std::filesystem;

namespace {

// Ends the benchmark through main(), exit code 2; sapsim is stopped on the way out.
[[noreturn]] void give_up(const std::string& why) { throw std::runtime_error(why); }

using bench::median;
using bench::Run;

using bench::run;

void write_text(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out << text;
  if (!out) give_up("cannot write " + path.string());
}

std::vector<int> channel_values(const std::string& document) {
  std::vector<int> values;
  static const std::regex value("<Value>([0-9]+)</Value>");
  for (auto it = std::sregex_iterator(document.begin(), document.end(), value);
       it != std::sregex_iterator(); ++it) {
    values.push_back(std::stoi((*it)[1]));
  }
  return values;
}

const char* kSapsimConfig =
    "[system ZER]\n"
    "port = 0\n"
    "logon = 100 MONITOR secret\n"
    "[transaction ZER SU01]\n"
    "outcome = success\n"
    "[system DLY]\n"
    "port = 0\n"
    "logon = 100 MONITOR secret\n"
    "logon-delay-ms = 50\n"
    "call-delay-ms = 200\n"
    "logoff-delay-ms = 30\n"
    "[transaction DLY SU01]\n"
    "outcome = success\n";

constexpr int kDelays[4] = {50, 200, 30, 280};  // open, processing, close, response
const char* kChannelNames[4] = {"RFC-Open Time", "Processing Time", "RFC-Close Time",
                                "Response Time"};

int measure(int argc, char** argv) {
  if (argc < 2) give_up("usage: check_bench BUILD_DIR [RUNS]");
  const fs::path build = fs::absolute(argv[1]);
  const int runs = argc > 2 ? std::max(10, std::atoi(argv[2])) : 300;
  const int fidelity_runs = std::max(10, runs / 10);

  char pattern[] = "/tmp/kvbench.XXXXXX";
  if (!mkdtemp(pattern)) give_up("mkdtemp failed");
  const fs::path root = pattern;
  const fs::path bin = root / "bin";
  const fs::path work = root / "work";
  const fs::path exexml =
      root / "drive_c" / "Program Files" / "PRTG Network Monitor" / "Custom Sensors" / "ExeXml";
  fs::create_directories(bin);
  fs::create_directories(work);
  fs::create_directories(exexml);
  // The sensor finds Kolvameno.cfg beside its executable, so it runs from a copy.
  fs::copy_file(build / "kolvameno", bin / "kolvameno");
  write_text(bin / "Kolvameno.cfg", "Drive.C=" + (root / "drive_c").string() + "\n");

  // sapsim, until it names its ports.
  sapsim::Process sim(build / "sapsim", kSapsimConfig);
  std::map<std::string, std::string> ports;
  for (const auto& [sid, port] : sim.ports()) ports[sid] = std::to_string(port);
  auto stop_sapsim = [&] { sim.stop(); };
  if (ports.size() < 2) {
    stop_sapsim();
    give_up("sapsim did not name the ports of both systems");
  }

  for (const auto& [sid, port] : ports) {
    const Run made = run({(build / "kolvameno-profile").string(), "--config",
                          (bin / "Kolvameno.cfg").string(), "new",
                          (exexml / (sid + ".P00")).string(), "--extcompany", "Bench",
                          "--destination", sid, "--client", "100", "--user", "MONITOR",
                          "--language", "E", "--mode", "R/3", "--hostname", "127.0.0.1",
                          "--sysnr", "00", "--gwhost", "127.0.0.1", "--gwservice", port},
                         work, "secret\n");
    if (made.exit_code != 0) {
      stop_sapsim();
      give_up("kolvameno-profile failed: " + made.out);
    }
  }

  const std::vector<std::string> sensor = {(bin / "kolvameno").string(), "ZER", "TRANID=SU01"};
  const std::vector<std::string> bare = {(build / "bench" / "bare_check").string(), "127.0.0.1",
                                         ports["ZER"], "100", "MONITOR", "secret", "SU01"};

  // Warm caches first; then alternate.
  for (int i = 0; i < 20; ++i) {
    run(sensor, work);
    run(bare, work);
  }
  std::vector<double> sensor_ms, bare_ms, sensor_rss, bare_rss;
  for (int i = 0; i < runs; ++i) {
    const Run s = run(sensor, work);
    const Run b = run(bare, work);
    if (s.exit_code != 0 || s.out.rfind("\n<Prtg>\n", 0) != 0 || channel_values(s.out).size() != 4) {
      stop_sapsim();
      give_up("sensor check failed (exit " + std::to_string(s.exit_code) + "):\n" + s.out);
    }
    if (b.exit_code != 0) {
      stop_sapsim();
      give_up("bare_check failed with exit code " + std::to_string(b.exit_code));
    }
    sensor_ms.push_back(s.wall_ms);
    bare_ms.push_back(b.wall_ms);
    sensor_rss.push_back(static_cast<double>(s.max_rss_kib));
    bare_rss.push_back(static_cast<double>(b.max_rss_kib));
  }

  std::vector<double> excess[4];
  int short_of_delay = 0;
  const std::vector<std::string> delayed = {(bin / "kolvameno").string(), "DLY", "TRANID=SU01"};
  for (int i = 0; i < fidelity_runs; ++i) {
    const Run s = run(delayed, work);
    const std::vector<int> values = channel_values(s.out);
    if (s.exit_code != 0 || values.size() != 4) {
      stop_sapsim();
      give_up("delayed check failed:\n" + s.out);
    }
    for (int c = 0; c < 4; ++c) {
      excess[c].push_back(values[c] - kDelays[c]);
      if (values[c] < kDelays[c]) ++short_of_delay;
    }
  }
  // The same delays as the wire shows them to a bare client, in microseconds: what sapsim
  // really waited, plus one loopback exchange.
  std::vector<double> wire[3];
  int wire_short = 0;
  std::vector<std::string> timed = bare;
  timed[2] = ports["DLY"];
  timed.push_back("--times");
  for (int i = 0; i < fidelity_runs; ++i) {
    const Run b = run(timed, work);
    std::istringstream line(b.out);
    long long us[3] = {0, 0, 0};
    if (b.exit_code != 0 || !(line >> us[0] >> us[1] >> us[2])) {
      stop_sapsim();
      give_up("bare_check --times failed");
    }
    for (int c = 0; c < 3; ++c) {
      const double over = static_cast<double>(us[c]) / 1000.0 - kDelays[c];
      wire[c].push_back(over);
      if (over < 0) ++wire_short;
    }
  }
  stop_sapsim();
  fs::remove_all(root);

  const double s_med = median(sensor_ms);
  const double b_med = median(bare_ms);
  const double own = s_med - b_med;
  const double ratio = s_med / b_med;
  const double rss_max = *std::max_element(sensor_rss.begin(), sensor_rss.end());
  // Fidelity: no reported time below its delay, ever; above it by at most 3 ms (median).
  double worst_median_excess = 0;
  for (const auto& e : excess) worst_median_excess = std::max(worst_median_excess, median(e));

  std::printf("## Results (%d alternating runs, %d delayed runs)\n\n", runs, fidelity_runs);
  std::printf("| Measure | Median | Target |\n|---|---|---|\n");
  std::printf("| whole sensor check, wall | %.3f ms | |\n", s_med);
  std::printf("| bare exchange (bare_check), wall | %.3f ms | |\n", b_med);
  std::printf("| sensor's own cost | %.3f ms | <= 2 ms |\n", own);
  std::printf("| ratio sensor / bare | %.3f | <= 1.5 |\n", ratio);
  std::printf("| peak RSS of the sensor | %.0f KiB median, %.0f KiB max | < 4096 KiB |\n",
              median(sensor_rss), rss_max);
  std::printf("| peak RSS of bare_check | %.0f KiB median | |\n\n", median(bare_rss));
  std::printf("| Channel | Delay | Excess min | Excess median | Excess max |\n|---|---|---|---|---|\n");
  for (int c = 0; c < 4; ++c) {
    std::printf("| %s | %d ms | %.0f ms | %.0f ms | %.0f ms |\n", kChannelNames[c], kDelays[c],
                *std::min_element(excess[c].begin(), excess[c].end()), median(excess[c]),
                *std::max_element(excess[c].begin(), excess[c].end()));
  }
  std::printf("\nReported times below their delay: %d of %d\n\n", short_of_delay,
              4 * fidelity_runs);
  std::printf("| Exchange seen by bare_check | Delay | Excess min | Excess median | Excess max |\n"
              "|---|---|---|---|---|\n");
  const char* wire_names[3] = {"open", "call", "close"};
  for (int c = 0; c < 3; ++c) {
    std::printf("| %s | %d ms | %.3f ms | %.3f ms | %.3f ms |\n", wire_names[c], kDelays[c],
                *std::min_element(wire[c].begin(), wire[c].end()), median(wire[c]),
                *std::max_element(wire[c].begin(), wire[c].end()));
  }
  std::printf("\nExchanges shorter than their delay: %d of %d\n", wire_short, 3 * fidelity_runs);

  const bool met = own <= 2.0 && ratio <= 1.5 && rss_max < 4096 && short_of_delay == 0 &&
                   worst_median_excess <= 3;
  std::printf("Targets %s.\n", met ? "met" : "MISSED");
  return met ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) { return bench::guarded_main("check_bench", measure, argc, argv); }
