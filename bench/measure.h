// How the benchmarks measure: a program run to its end in a directory of its choice, timed
// from start to exit, with its peak resident memory; the median of a sample; and the way a
// benchmark gives up.
// POSIX only (fork/exec, wait4).
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace bench {

struct Run {
  std::string out;       // standard output
  int exit_code = -1;    // 128 + signal when a signal ended it (SIGKILL at the limit)
  double wall_ms = 0;    // from the fork to the reaping
  long max_rss_kib = 0;  // ru_maxrss of the child
};

// Runs `argv` (argv[0] a path) in `directory` with `input` on standard input, killing it
// when it takes longer than `limit`. Throws std::runtime_error when it cannot be started.
Run run(const std::vector<std::string>& argv, const std::filesystem::path& directory,
        const std::string& input = "",
        std::chrono::milliseconds limit = std::chrono::seconds(10));

double median(std::vector<double> values);

// The least, the median and the greatest value of a sample (zeros for an empty one).
struct Spread {
  double min = 0;
  double median = 0;
  double max = 0;
};
Spread spread_of(std::vector<double> values);

// One program of an interleaved measurement: what runs, where, and what makes a run of it
// right (by default exit code 0). A run that is not right ends the benchmark: a figure of a
// failing check would measure something else.
struct Contender {
  std::string name;
  std::vector<std::string> argv;
  std::filesystem::path directory;
  std::function<bool(const Run&)> right = [](const Run& run) { return run.exit_code == 0; };
};

// Runs the contenders in turn, A B C A B C ..., `rounds` times after `warmup` rounds that are
// not kept, so that all of them see the machine as it is at that moment and the runs of one
// round can be compared pair by pair. The runs of each contender, round by round. Throws
// std::runtime_error with the output of a run that is not right.
std::vector<std::vector<Run>> interleaved(const std::vector<Contender>& contenders, int rounds,
                                          int warmup);

// Wall times of runs, and the quotients of two contenders' wall times round by round.
std::vector<double> wall_times(const std::vector<Run>& runs);
std::vector<double> paired_ratios(const std::vector<Run>& a, const std::vector<Run>& b);

// The peak resident memory in KiB of `argv` run in `directory`, as the program `peak_rss`
// (bench/peak_rss.c) tells it. The ru_maxrss of a run of this driver's own counts the pages
// the child had from the driver before it ran its program: more than a megabyte. Throws
// std::runtime_error when the run fails.
double peak_kib(const std::filesystem::path& peak_rss, const std::vector<std::string>& argv,
                const std::filesystem::path& directory,
                std::chrono::milliseconds limit = std::chrono::seconds(10));

// A benchmark's main(): runs `body`; an exception thrown from it ends the benchmark with
// "NAME: what" on standard error and exit code 2 (it could not run), after the destructors on
// the way have stopped what it started (sapsim).
int guarded_main(const char* name, int (*body)(int, char**), int argc, char** argv);

}  // namespace bench
