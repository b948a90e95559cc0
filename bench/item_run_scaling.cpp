// item_run_scaling: item runs over growing listings; the time per system must not grow with
// the list, nor with what the directories around it hold.
//
//   item_run_scaling BUILD_DIR [--sizes 10,100,1000] [--repeats 5] [--missing 50000]
//
// BUILD_DIR holds kolvameno, kolvameno-profile and sapsim. The benchmark lays out a PRTG-like
// installation (installation.h), starts sapsim with one system without delays that serves
// every listed profile, and times the sensor's item run ("ITEM=Response:Time") from start to
// exit:
//
//   1. over listings of each size: the median wall time, the time per system, the marginal
//      time per system beyond a one-system run (which takes the process start-up out of the
//      figure), and the peak memory;
//   2. over 100 systems with 10,000 files in the working directory, beside the same run in an
//      empty one;
//   3. over a listing of `--missing` entries without a profile (each only counted): the whole
//      run's wall time, once, and the time per entry. A listing is read up to 1 MiB (the
//      bound of the sensor's text files), which holds some 58,000 entries of these names.
//
// Every run must end with its summary ("NoSystems=N, Processed=P, Failed=0") and exit code 0,
// or the benchmark stops. Prints Markdown tables. Exit code 0 when the targets are met (the
// time per missing entry such that a million would take less than a minute, and 100 systems
// in the crowded working directory within 10 % of the empty one), 1 when one is missed, 2
// when the benchmark could not run.
// POSIX only.
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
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

[[noreturn]] void give_up(const std::string& why) { throw std::runtime_error(why); }

constexpr const char* kSapsimConfig =
    "# One system for every listed profile, answering at once.\n"
    "[system BEN]\n"
    "port = 0\n"
    "logon = 100 MONITOR secret\n"
    "[transaction BEN *]\n"
    "outcome = success\n";

constexpr int kCrowdedFiles = 10000;
constexpr int kCrowdedSystems = 100;
constexpr double kCrowdedRatio = 1.10;
constexpr double kMillionLimitMs = 60000;   // a million missing entries, at the cost of each
constexpr std::size_t kListingBound = 32u << 20;  // the sensor reads no larger listing

std::string entry_name(const char* stem, int number) {
  char name[24];
  std::snprintf(name, sizeof name, "%s%07d.P00", stem, number);
  return name;
}

// An item profile of `size` entries, ten a line after the 20 characters of the line's head.
std::string item_profile(const char* stem, int size) {
  std::string text;
  for (int first = 1; first <= size; first += 10) {
    text += "# Gsng: ------------";
    for (int i = first; i < first + 10 && i <= size; ++i) text += entry_name(stem, i) + "#";
    text += "\n";
  }
  return text;
}

std::vector<int> sizes_of(const std::string& list) {
  std::vector<int> sizes;
  std::istringstream in(list);
  for (std::string size; std::getline(in, size, ',');) {
    char* end = nullptr;
    const long value = std::strtol(size.c_str(), &end, 10);
    if (size.empty() || *end != '\0' || value < 1 || value > 9999)
      give_up("a size is a number from 1 to 9999, not \"" + size + "\"");
    sizes.push_back(static_cast<int>(value));
  }
  if (sizes.empty()) give_up("--sizes names no size");
  return sizes;
}

class Bench {
 public:
  Bench(const fs::path& build, std::uint16_t port, int profiles)
      : install_(build / "kolvameno"), peak_rss_(build / "bench" / "peak_rss") {
    // Every entry a copy of one profile written by the tool; each routes to BEN.
    install_.write_profile(build / "kolvameno-profile", "SYS0000001.P00", "BEN", port);
    const fs::path made = install_.exexml() / "SYS0000001.P00";
    for (int i = 2; i <= profiles; ++i) fs::copy_file(made, install_.exexml() / entry_name("SYS", i));
  }

  bench::Installation& installation() { return install_; }

  // One item run over the listing `profile`, in `directory`; `systems` entries of which
  // `processed` are checked.
  bench::Run item_run(const std::string& profile, int systems, int processed,
                      const fs::path& directory) {
    bench::write_text(install_.exexml() / "Dravilon.Prf", profile);
    const bench::Run run = bench::run({install_.sensor().string(), "X",
                                       "ITEM=Response:Time,TRANID=SU01"},
                                      directory, "", std::chrono::minutes(10));
    const std::string summary = "NoSystems=" + std::to_string(systems) +
                                ", Processed=" + std::to_string(processed) + ", Failed=0";
    if (run.exit_code != 0 || run.out.find(summary) == std::string::npos) {
      give_up("item run over " + std::to_string(systems) + " entries went wrong (exit " +
              std::to_string(run.exit_code) + "):\n" + run.out.substr(0, 2000));
    }
    return run;
  }

  bench::Run systems_run(int size, const fs::path& directory) {
    return item_run(item_profile("SYS", size), size, size, directory);
  }

  // The peak memory of an item run over the listing `profile` (bench::peak_kib).
  double peak_of(const std::string& profile, const fs::path& directory) {
    bench::write_text(install_.exexml() / "Dravilon.Prf", profile);
    return bench::peak_kib(peak_rss_, {install_.sensor().string(), "X",
                                       "ITEM=Response:Time,TRANID=SU01"},
                           directory, std::chrono::minutes(10));
  }
  double peak(int size, const fs::path& directory) {
    return peak_of(item_profile("SYS", size), directory);
  }

 private:
  bench::Installation install_;
  fs::path peak_rss_;
};

int measure(int argc, char** argv) {
  if (argc < 2) {
    give_up("usage: item_run_scaling BUILD_DIR [--sizes 10,100,1000] [--repeats 5] "
            "[--missing 50000]");
  }
  const fs::path build = fs::absolute(argv[1]);
  std::vector<int> sizes = {10, 100, 1000};
  int repeats = 5;
  int missing = 50000;
  for (int i = 2; i < argc; ++i) {
    const std::string option = argv[i];
    if (i + 1 >= argc || (option != "--sizes" && option != "--repeats" && option != "--missing"))
      give_up("unknown argument " + option + " (--sizes LIST, --repeats N, --missing N)");
    const std::string value = argv[++i];
    if (option == "--sizes") {
      sizes = sizes_of(value);
    } else if (option == "--repeats") {
      repeats = std::atoi(value.c_str());
      if (repeats < 1) give_up("--repeats takes a whole number from 1 up");
    } else {
      missing = std::atoi(value.c_str());
      if (missing < 0) give_up("--missing takes a whole number from 0 up");
    }
  }

  sapsim::Process sim(build / "sapsim", kSapsimConfig);
  const int largest = std::max(*std::max_element(sizes.begin(), sizes.end()), kCrowdedSystems);
  Bench bench(build, sim.port("BEN"), largest);
  const fs::path work = bench.installation().work();
  bool met = true;

  bench.systems_run(1, work);  // warm the caches
  std::vector<double> one;
  for (int i = 0; i < repeats; ++i) one.push_back(bench.systems_run(1, work).wall_ms);
  const double baseline = bench::median(one);
  std::printf("## Item runs over growing listings (median of %d runs each)\n\n", repeats);
  std::printf("| Systems | Median run | Per system | Marginal per system | Peak RSS |\n"
              "|---:|---:|---:|---:|---:|\n");
  std::printf("| 1 | %.1f ms | %.2f ms | - | |\n", baseline, baseline);
  for (int size : sizes) {
    std::vector<double> walls;
    for (int i = 0; i < repeats; ++i) walls.push_back(bench.systems_run(size, work).wall_ms);
    const double median = bench::median(walls);
    std::printf("| %d | %.1f ms | %.3f ms | %.3f ms | %.0f KiB |\n", size, median, median / size,
                size > 1 ? (median - baseline) / (size - 1) : std::nan(""),
                bench.peak(size, work));
    std::fflush(stdout);
  }

  const fs::path crowded = bench.installation().crowded_work(kCrowdedFiles);
  std::vector<double> empty, full, ratios;
  for (int i = 0; i < repeats; ++i) {
    empty.push_back(bench.systems_run(kCrowdedSystems, work).wall_ms);
    full.push_back(bench.systems_run(kCrowdedSystems, crowded).wall_ms);
    ratios.push_back(full.back() / empty.back());
  }
  const bench::Spread ratio = bench::spread_of(ratios);
  std::printf("\n## %d systems, %d files in the working directory (%d rounds)\n\n",
              kCrowdedSystems, kCrowdedFiles, repeats);
  std::printf("| Working directory | Median run | Target |\n|---|---:|---|\n");
  std::printf("| empty | %.1f ms | |\n", bench::median(empty));
  std::printf("| %d files | %.1f ms | |\n", kCrowdedFiles, bench::median(full));
  std::printf("| %d files / empty, round by round | %.3f (%.3f to %.3f) | <= %.2f |\n",
              kCrowdedFiles, ratio.median, ratio.min, ratio.max, kCrowdedRatio);
  met = met && ratio.median <= kCrowdedRatio;

  if (missing > 0) {
    const std::string listing = item_profile("NONE", missing);
    if (listing.size() > kListingBound) {
      give_up("a listing of " + std::to_string(missing) + " entries has " +
              std::to_string(listing.size()) + " bytes, more than the sensor reads");
    }
    const bench::Run run = bench.item_run(listing, missing, 0, work);
    const double per_entry_ms = (run.wall_ms - baseline) / missing;
    std::printf("\n## %d entries without a profile (a listing of %zu bytes)\n\n", missing,
                listing.size());
    std::printf("| Entries | Whole run | Per entry | A million at that | Peak RSS | Target |\n"
                "|---:|---:|---:|---:|---:|---|\n");
    std::printf("| %d | %.1f ms | %.2f us | %.1f s | %.0f KiB | a million < %.0f s |\n", missing,
                run.wall_ms, per_entry_ms * 1000, per_entry_ms * 1000, bench.peak_of(listing, work),
                kMillionLimitMs / 1000);
    met = met && per_entry_ms * 1e6 < kMillionLimitMs;
  }
  std::printf("\nTargets %s.\n", met ? "met" : "MISSED");
  return met ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  return bench::guarded_main("item_run_scaling", measure, argc, argv);
}
