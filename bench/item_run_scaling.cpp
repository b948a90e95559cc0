// item_run_scaling: item runs over growing listings; the time per system must not grow with
// the list.
//
//   item_run_scaling BUILD_DIR [--sizes 10,200] [--repeats 7]
//
// BUILD_DIR holds kolvameno, kolvameno-profile and sapsim. The benchmark lays out a PRTG-like
// installation in a temporary directory, starts sapsim with one simulated system (zero
// delays) that serves every listed profile, and times the sensor's item run
// ("ITEM=Response:Time") over listings of each size. It prints the median wall time per
// size, the time per system, and the marginal time per system beyond a one-system run
// (which takes the process start-up out of the figure). Every run must end with
// "NoSystems=N, Processed=N, Failed=0" and exit code 0, or the benchmark stops.
// POSIX only. Exit code 0 when every run went right, 2 otherwise.
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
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

// Ends the benchmark through main(), so that sapsim is stopped and the directory removed.
[[noreturn]] void give_up(const std::string& why) { throw std::runtime_error(why); }

constexpr const char* kSapsimConfig =
    "# One system for every listed profile, answering at once.\n"
    "[system BEN]\n"
    "port = 0\n"
    "logon = 100 MONITOR secret\n"
    "[transaction BEN *]\n"
    "outcome = success\n";

void write_text(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  if (!out) give_up("cannot write " + path.string());
}

std::string entry_name(int number) {
  char name[24];
  std::snprintf(name, sizeof name, "SYS%04d.P00", number);
  return name;
}

// An item profile of `size` entries, ten a line after the 20 characters of the line's head.
std::string item_profile(int size) {
  std::string text;
  for (int first = 1; first <= size; first += 10) {
    text += "# Gsng: ------------";
    for (int i = first; i < first + 10 && i <= size; ++i) text += entry_name(i) + "#";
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
  Bench(const fs::path& build, const fs::path& root) : root_(root) {
    const fs::path bin = root / "bin";
    work_ = root / "work";
    const fs::path drive_c = root / "drive_c";
    exexml_ = drive_c / "Program Files" / "PRTG Network Monitor" / "Custom Sensors" / "ExeXml";
    for (const fs::path& directory : {bin, work_, exexml_}) fs::create_directories(directory);
    // The sensor finds Kolvameno.cfg beside its executable, so it runs from a copy.
    sensor_ = bin / "kolvameno";
    fs::copy_file(build / "kolvameno", sensor_);
    write_text(bin / "Kolvameno.cfg", "Drive.C=" + drive_c.string() + "\n");
    tool_ = build / "kolvameno-profile";
  }

  // Every entry a copy of one profile written by the tool; each routes to BEN by its gateway.
  void write_profiles(std::uint16_t port, int count) {
    const fs::path made = root_ / "template.P00";
    const bench::Run run = bench::run(
        {tool_.string(), "new", made.string(), "--extcompany", "Kolvameno Bench",
         "--destination", "BEN", "--client", "100", "--user", "MONITOR", "--language", "E",
         "--mode", "R/3", "--hostname", "bench-host", "--sysnr", "00", "--gwhost", "127.0.0.1",
         "--gwservice", std::to_string(port)},
        work_, "secret\n", std::chrono::seconds(30));
    if (run.exit_code != 0) give_up("kolvameno-profile failed: " + run.out);
    for (int i = 1; i <= count; ++i) fs::copy_file(made, exexml_ / entry_name(i));
  }

  // The wall time of one item run over `size` systems, in milliseconds.
  double time_run(int size) {
    write_text(exexml_ / "Dravilon.Prf", item_profile(size));
    const bench::Run run = bench::run({sensor_.string(), "X", "ITEM=Response:Time,TRANID=SU01"},
                                      work_, "", std::chrono::seconds(300));
    const std::string summary = "NoSystems=" + std::to_string(size) +
                                ", Processed=" + std::to_string(size) + ", Failed=0";
    if (run.exit_code != 0 || run.out.find(summary) == std::string::npos) {
      give_up("run over " + std::to_string(size) + " systems went wrong (exit " +
              std::to_string(run.exit_code) + "):\n" + run.out);
    }
    return run.wall_ms;
  }

  double median_run(int size, int repeats) {
    std::vector<double> times;
    for (int i = 0; i < repeats; ++i) times.push_back(time_run(size));
    return bench::median(times);
  }

 private:
  fs::path root_;
  fs::path work_;
  fs::path exexml_;
  fs::path sensor_;
  fs::path tool_;
};

int measure(const fs::path& build, const std::vector<int>& sizes, int repeats,
            const fs::path& root) {
  Bench bench(build, root);
  sapsim::Process sim(build / "sapsim", kSapsimConfig);
  bench.write_profiles(sim.port("BEN"), *std::max_element(sizes.begin(), sizes.end()));

  bench.time_run(1);  // warm the caches
  const double baseline = bench.median_run(1, repeats);
  std::printf("one system: %.1f ms (median of %d)\n", baseline, repeats);
  std::printf("%8s %10s %10s %19s\n", "systems", "median ms", "ms/system", "marginal ms/system");
  for (int size : sizes) {
    const double median = bench.median_run(size, repeats);
    const double marginal = size > 1 ? (median - baseline) / (size - 1) : std::nan("");
    std::printf("%8d %10.1f %10.3f %19.3f\n", size, median, median / size, marginal);
    std::fflush(stdout);
  }
  return 0;
}

int run_scaling(int argc, char** argv) {
  if (argc < 2) give_up("usage: item_run_scaling BUILD_DIR [--sizes 10,200] [--repeats 7]");
  const fs::path build = fs::absolute(argv[1]);
  std::vector<int> sizes = {10, 200};
  int repeats = 7;
  for (int i = 2; i < argc; ++i) {
    const std::string option = argv[i];
    if (i + 1 >= argc || (option != "--sizes" && option != "--repeats"))
      give_up("unknown argument " + option + " (--sizes LIST, --repeats N)");
    const std::string value = argv[++i];
    if (option == "--sizes") {
      sizes = sizes_of(value);
    } else {
      repeats = std::atoi(value.c_str());
      if (repeats < 1) give_up("--repeats takes a whole number from 1 up");
    }
  }

  char pattern[] = "/tmp/kvitems.XXXXXX";
  if (!mkdtemp(pattern)) give_up("mkdtemp failed");
  const fs::path root = pattern;
  struct Removal {
    fs::path root;
    ~Removal() {
      std::error_code ignored;
      fs::remove_all(root, ignored);
    }
  } removal{root};
  return measure(build, sizes, repeats, root);
}

}  // namespace

int main(int argc, char** argv) {
  return bench::guarded_main("item_run_scaling", run_scaling, argc, argv);
}
