// check_bench: what one sensor check costs beside the floor of its job, how true the times it
// reports are, how much memory it takes, and whether a crowded working directory changes
// any of it; measured against sapsim on loopback.
//
//   check_bench BUILD_DIR [RUNS] [--windows WINDOWS_BUILD_DIR]
//
// BUILD_DIR holds kolvameno, kolvameno-profile, sapsim and bench/{process_floor,
// floor_client, bare_check}. The benchmark lays out a PRTG-like installation (installation.h)
// with two systems in sapsim: ZER answers at once, DLY waits 50 ms at the logon, 200 ms in the
// call and 30 ms at the logoff. Then, each figure over many interleaved runs:
//
//   1. side by side: a whole check (kolvameno ZER TRANID=SU01, process start to exit) beside
//      process_floor (a static C program that only exits), floor_client (a static C program
//      that makes the same exchange over the wire: connect, logon, call, logoff) and
//      bare_check (the same exchange through the rfc32 library, nothing of the sensor's own
//      work); the quotients of the check's wall time over the others', round by round; and
//      the peak memory of each, from runs of their own through peak_rss;
//   2. fidelity: the four reported times of checks against DLY, each above its delay by how
//      much (never below it); bare_check's own timing of the same exchanges;
//   3. a crowded working directory: the check run in a working directory of 10,000 files
//      beside the same check in an empty one, and the RFC-open time against DLY there;
//   4. with --windows: the Windows build under Wine (the programs of WINDOWS_BUILD_DIR, with
//      the Wine prefix of $WINEPREFIX): the check beside the floor programs. These are Wine's
//      figures, not Windows's.
//
// Prints Markdown tables. Exit code 0 when every target is met, 1 when one is missed, 2 when
// the benchmark itself could not run. POSIX only.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "installation.h"
#include "measure.h"
#include "sapsim/launch/process.h"

namespace fs = std::filesystem;

namespace {

using bench::Contender;
using bench::Run;
using bench::Spread;

[[noreturn]] void give_up(const std::string& why) { throw std::runtime_error(why); }

// Targets.
constexpr double kFloorRatio = 1.2;         // check / floor_client, median
constexpr double kPeakKib = 2.5 * 1024;     // every check's peak resident memory
constexpr double kExcessMs = 3;             // a reported time over its delay, median
constexpr double kCrowdedRatio = 1.10;      // crowded / empty working directory, median
constexpr int kCrowdedFiles = 10000;

constexpr const char* kSapsimConfig =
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

std::vector<int> channel_values(const std::string& document) {
  std::vector<int> values;
  static const std::regex value("<Value>([0-9]+)</Value>");
  for (auto it = std::sregex_iterator(document.begin(), document.end(), value);
       it != std::sregex_iterator(); ++it) {
    values.push_back(std::stoi((*it)[1]));
  }
  return values;
}

// A successful single check: exit code 0 and the four channels of a PRTG document.
bool good_check(const Run& run) {
  return run.exit_code == 0 && run.out.find("<Prtg>") != std::string::npos &&
         channel_values(run.out).size() == 4;
}

std::string fixed(double value, int decimals) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

std::string row(const Spread& s, int decimals, const char* unit) {
  return fixed(s.min, decimals) + unit + " | " + fixed(s.median, decimals) + unit + " | " +
         fixed(s.max, decimals) + unit;
}

struct Verdict {
  bool met = true;
  void require(bool ok) { met = met && ok; }
};

// The programs of one build, for one way of starting them (natively, or under Wine).
struct Programs {
  std::vector<std::string> launcher;  // put before each program: empty, or wine64
  fs::path process_floor;
  fs::path floor_client;
  fs::path bare_check;
  fs::path peak_rss;  // natively: the program that tells a program's peak memory

  std::vector<std::string> command(const fs::path& program,
                                   const std::vector<std::string>& arguments) const {
    std::vector<std::string> words = launcher;
    words.push_back(program.string());
    words.insert(words.end(), arguments.begin(), arguments.end());
    return words;
  }
};

Programs native_programs(const fs::path& build) {
  const fs::path bench = build / "bench";
  return {{}, bench / "process_floor", bench / "floor_client", bench / "bare_check",
          bench / "peak_rss"};
}

// 1. The check beside the floors, and its peak memory.
void side_by_side(const Programs& programs, const bench::Installation& install,
                  std::uint16_t zer, int rounds, bool wine, Verdict& verdict) {
  const std::string port = std::to_string(zer);
  std::vector<Contender> contenders = {
      {"kolvameno check", programs.command(install.sensor(), {"ZER", "TRANID=SU01"}),
       install.work(), good_check},
      {"process_floor", programs.command(programs.process_floor, {}), install.work()},
      {"floor_client", programs.command(programs.floor_client,
                                        {"127.0.0.1", port, "100", "MONITOR", "secret", "E",
                                         "ZER", "SU01"}),
       install.work()},
  };
  if (!wine) {
    contenders.push_back({"bare_check", programs.command(programs.bare_check,
                                                         {"127.0.0.1", port, "100", "MONITOR",
                                                          "secret", "SU01"}),
                          install.work()});
  }
  const auto runs = bench::interleaved(contenders, rounds, std::max(3, rounds / 50));

  static const char* kWhat[] = {
      "whole sensor check",
      "process_floor: static C, only exits",
      "floor_client: static C, the same exchange",
      "bare_check: the exchange through rfc32",
  };
  // Peak memory from runs of their own, started through peak_rss (not under Wine, whose
  // processes are not the program's alone).
  std::vector<Spread> peaks(contenders.size());
  if (!wine) {
    const int peak_runs = std::max(10, rounds / 20);
    for (std::size_t i = 0; i < contenders.size(); ++i) {
      std::vector<double> kib;
      for (int r = 0; r < peak_runs; ++r) {
        kib.push_back(bench::peak_kib(programs.peak_rss, contenders[i].argv,
                                      contenders[i].directory));
      }
      peaks[i] = bench::spread_of(kib);
    }
  }
  std::printf("| Program | Wall min | Wall median | Wall max |%s\n|---|---|---|---|%s\n",
              wine ? "" : " Peak RSS median | Peak RSS max |", wine ? "" : "---|---|");
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const Spread wall = bench::spread_of(bench::wall_times(runs[i]));
    std::printf("| %s | %s |", kWhat[i], row(wall, 3, " ms").c_str());
    if (!wine) std::printf(" %.0f KiB | %.0f KiB |", peaks[i].median, peaks[i].max);
    std::printf("\n");
  }
  std::printf("\n| Quotient of wall times, round by round | Min | Median | Max | Target |\n"
              "|---|---|---|---|---|\n");
  for (std::size_t i = 1; i < runs.size(); ++i) {
    const Spread ratio = bench::spread_of(bench::paired_ratios(runs[0], runs[i]));
    const bool floor = contenders[i].name == "floor_client";
    std::printf("| check / %s | %s | %s |\n", contenders[i].name.c_str(),
                row(ratio, 3, "").c_str(), floor && !wine ? "<= 1.2" : "");
    if (floor && !wine) verdict.require(ratio.median <= kFloorRatio);
  }
  if (!wine) {
    std::printf("\nPeak RSS of the check: %.0f KiB at most (target < %.0f KiB).\n",
                peaks[0].max, kPeakKib);
    verdict.require(peaks[0].max < kPeakKib);
  }
}

// The four channel values of a check against DLY run in `directory`.
std::vector<int> delayed_check(const bench::Installation& install, const fs::path& directory) {
  const Run run = bench::run({install.sensor().string(), "DLY", "TRANID=SU01"}, directory);
  if (!good_check(run)) give_up("the check against DLY went wrong:\n" + run.out);
  return channel_values(run.out);
}

// 2. The reported times against the delays, and what the wire took.
void fidelity(const Programs& programs, const bench::Installation& install, std::uint16_t dly,
              int runs, Verdict& verdict) {
  std::vector<double> excess[4];
  int short_of_delay = 0;
  for (int i = 0; i < runs; ++i) {
    const std::vector<int> values = delayed_check(install, install.work());
    for (int c = 0; c < 4; ++c) {
      excess[c].push_back(values[c] - kDelays[c]);
      if (values[c] < kDelays[c]) ++short_of_delay;
    }
  }
  std::vector<double> wire[3];
  int wire_short = 0;
  for (int i = 0; i < runs; ++i) {
    const Run b = bench::run(programs.command(programs.bare_check,
                                              {"127.0.0.1", std::to_string(dly), "100",
                                               "MONITOR", "secret", "SU01", "--times"}),
                             install.work());
    std::istringstream line(b.out);
    long long us[3] = {0, 0, 0};
    if (b.exit_code != 0 || !(line >> us[0] >> us[1] >> us[2])) give_up("bare_check --times failed");
    for (int c = 0; c < 3; ++c) {
      const double over = static_cast<double>(us[c]) / 1000.0 - kDelays[c];
      wire[c].push_back(over);
      if (over < 0) ++wire_short;
    }
  }
  std::printf("| Channel | Delay | Excess min | Excess median | Excess max |\n"
              "|---|---|---|---|---|\n");
  for (int c = 0; c < 4; ++c) {
    const Spread s = bench::spread_of(excess[c]);
    std::printf("| %s | %d ms | %s |\n", kChannelNames[c], kDelays[c], row(s, 0, " ms").c_str());
    verdict.require(s.median <= kExcessMs);
  }
  std::printf("\nReported times below their delay: %d of %d (target 0).\n\n", short_of_delay,
              4 * runs);
  verdict.require(short_of_delay == 0);
  std::printf("| Exchange seen by bare_check | Delay | Excess min | Excess median | Excess max |\n"
              "|---|---|---|---|---|\n");
  const char* wire_names[3] = {"open", "call", "close"};
  for (int c = 0; c < 3; ++c) {
    std::printf("| %s | %d ms | %s |\n", wire_names[c], kDelays[c],
                row(bench::spread_of(wire[c]), 3, " ms").c_str());
  }
  std::printf("\nExchanges shorter than their delay: %d of %d.\n", wire_short, 3 * runs);
}

// 3. A working directory of 10,000 files beside an empty one.
void crowded_directory(bench::Installation& install, int rounds, int delayed_runs,
                       Verdict& verdict) {
  const fs::path crowded = install.crowded_work(kCrowdedFiles);
  const std::vector<std::string> check = {install.sensor().string(), "ZER", "TRANID=SU01"};
  const auto runs = bench::interleaved({{"check, empty working directory", check, install.work(),
                                         good_check},
                                        {"check, crowded working directory", check, crowded,
                                         good_check}},
                                       rounds, std::max(3, rounds / 50));
  // The logon's time, with and without C:\PRTG_Path.Txt: without it, the profile is looked
  // for in the working directory first, which finds the directory's names before the clock
  // of the logon runs; with it, the first look into the working directory is the one for
  // the per-destination file, which belongs to the logon.
  std::vector<double> open_excess;
  std::vector<double> path_file_open_excess;
  for (int i = 0; i < delayed_runs; ++i) {
    open_excess.push_back(delayed_check(install, crowded)[0] - kDelays[0]);
  }
  bench::write_text(install.drive_c() / "PRTG_Path.Txt", "C:\\Program Files\r\n");
  for (int i = 0; i < delayed_runs; ++i) {
    path_file_open_excess.push_back(delayed_check(install, crowded)[0] - kDelays[0]);
  }
  fs::remove(install.drive_c() / "PRTG_Path.Txt");
  const Spread empty = bench::spread_of(bench::wall_times(runs[0]));
  const Spread full = bench::spread_of(bench::wall_times(runs[1]));
  const Spread ratio = bench::spread_of(bench::paired_ratios(runs[1], runs[0]));
  const Spread open = bench::spread_of(open_excess);
  const Spread path_file_open = bench::spread_of(path_file_open_excess);
  std::printf("| Working directory | Min | Median | Max | Target |\n|---|---|---|---|---|\n");
  std::printf("| empty: check's wall time | %s | |\n", row(empty, 3, " ms").c_str());
  std::printf("| %d files: check's wall time | %s | |\n", kCrowdedFiles,
              row(full, 3, " ms").c_str());
  std::printf("| %d files / empty, round by round | %s | <= %.2f |\n", kCrowdedFiles,
              row(ratio, 3, "").c_str(), kCrowdedRatio);
  std::printf("| %d files: RFC-Open Time over its 50 ms | %s | <= %.0f ms |\n", kCrowdedFiles,
              row(open, 0, " ms").c_str(), kExcessMs);
  std::printf("| %d files, C:\\PRTG_Path.Txt: RFC-Open Time over its 50 ms | %s | <= %.0f ms |\n",
              kCrowdedFiles, row(path_file_open, 0, " ms").c_str(), kExcessMs);
  verdict.require(ratio.median <= kCrowdedRatio);
  verdict.require(open.median <= kExcessMs);
  verdict.require(path_file_open.median <= kExcessMs);
}

int measure(int argc, char** argv) {
  if (argc < 2) give_up("usage: check_bench BUILD_DIR [RUNS] [--windows WINDOWS_BUILD_DIR]");
  const fs::path build = fs::absolute(argv[1]);
  int rounds = 1000;
  std::optional<fs::path> windows;
  for (int i = 2; i < argc; ++i) {
    if (std::strcmp(argv[i], "--windows") == 0 && i + 1 < argc) {
      windows = fs::absolute(argv[++i]);
    } else {
      rounds = std::max(10, std::atoi(argv[i]));
    }
  }
  Verdict verdict;
  sapsim::Process sim(build / "sapsim", kSapsimConfig);
  const fs::path tool = build / "kolvameno-profile";
  const Programs programs = native_programs(build);
  {
    bench::Installation install(build / "kolvameno");
    for (const char* sid : {"ZER", "DLY"}) {
      install.write_profile(tool, std::string(sid) + ".P00", sid, sim.port(sid));
    }
    std::printf("## Side by side (%d interleaved rounds)\n\n", rounds);
    side_by_side(programs, install, sim.port("ZER"), rounds, false, verdict);
    const int delayed = std::max(10, rounds / 10);
    std::printf("\n## Fidelity (%d checks against DLY)\n\n", delayed);
    fidelity(programs, install, sim.port("DLY"), delayed, verdict);
    const int crowded_rounds = std::max(10, rounds / 5);
    std::printf("\n## A crowded working directory (%d interleaved rounds, %d checks against DLY)\n\n",
                crowded_rounds, std::max(10, delayed / 2));
    crowded_directory(install, crowded_rounds, std::max(10, delayed / 2), verdict);
  }
  if (windows) {
    const char* prefix = std::getenv("WINEPREFIX");
    if (prefix == nullptr) give_up("--windows needs WINEPREFIX, the Wine prefix to run in");
    const fs::path bench = *windows / "bench";
    const Programs wine{{"/usr/lib/wine/wine64"},
                        bench / "process_floor.exe",
                        bench / "floor_client.exe",
                        bench / "bare_check.exe",
                        {}};
    bench::Installation install(*windows / "kolvameno.exe", fs::path(prefix) / "drive_c");
    install.write_profile(tool, "ZER.P00", "ZER", sim.port("ZER"));
    const int wine_rounds = std::max(10, rounds / 20);
    std::printf("\n## The Windows build under Wine (%d interleaved rounds; Wine's figures, not "
                "Windows's)\n\n",
                wine_rounds);
    side_by_side(wine, install, sim.port("ZER"), wine_rounds, true, verdict);
  }
  std::printf("\nTargets %s.\n", verdict.met ? "met" : "MISSED");
  return verdict.met ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) { return bench::guarded_main("check_bench", measure, argc, argv); }
