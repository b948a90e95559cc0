// How the benchmarks measure: a program run to its end in a directory of its choice, timed
// from start to exit, with its peak resident memory; the median of a sample; and the way a
// benchmark gives up.
// POSIX only (fork/exec, wait4).
#pragma once

#include <chrono>
#include <filesystem>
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

// A benchmark's main(): runs `body`; an exception thrown from it ends the benchmark with
// "NAME: what" on standard error and exit code 2 (it could not run), after the destructors on
// the way have stopped what it started (sapsim).
int guarded_main(const char* name, int (*body)(int, char**), int argc, char** argv);

}  // namespace bench
