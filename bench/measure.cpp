/*
 * Runs programs as child processes, times them and condenses the times into figures. Both
 * interleaved and peak_kib go through run, which captures standard output, exit status and
 * resource usage; the statistics helpers work on the results. Failures travel as exceptions up to
 * guarded_main, which turns them into an exit code.
 */
#include "measure.h"

#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <stdexcept>

namespace bench {

Run run(const std::vector<std::string>& argv, const std::filesystem::path& directory,
        const std::string& input, std::chrono::milliseconds limit) {
  int out_pipe[2];
  int in_pipe[2];
  if (pipe(out_pipe) != 0 || pipe(in_pipe) != 0) throw std::runtime_error("pipe failed");
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    dup2(in_pipe[0], 0);
    dup2(out_pipe[1], 1);
    // After dup2 the originals must go: a child still holding the write end of its own input would
    // never see that input end.
    close(in_pipe[0]);
    close(in_pipe[1]);
    close(out_pipe[0]);
    close(out_pipe[1]);
    // execv searches no PATH, so a relative program path is resolved from this new directory.
    if (chdir(directory.c_str()) != 0) _exit(127);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    // _exit skips the parent's stdio buffers copied by fork, which exit would flush a second time.
    _exit(127);
  }
  close(in_pipe[0]);
  // Unless the parent drops its write end, read below never reports end of file.
  close(out_pipe[1]);
  // The input is small (a password line): it fits the pipe, the child need not read it.
  const bool written = input.empty() || write(in_pipe[1], input.data(), input.size()) >= 0;
  close(in_pipe[1]);

  Run result;
  char buffer[8192];
  const auto deadline = start + limit;
  for (;;) {
    // Recomputed on every pass, so the limit covers the whole run: with 30 s allowed and 12 s
    // gone, poll waits at most 18 s.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd p{out_pipe[0], POLLIN, 0};
    if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) == 0) {
      kill(child, SIGKILL);
      break;
    }
    const ssize_t got = read(out_pipe[0], buffer, sizeof buffer);
    if (got <= 0) break;
    result.out.append(buffer, static_cast<std::size_t>(got));
  }
  close(out_pipe[0]);
  int status = 0;
  rusage usage{};
  // Reaps the child, killed or not, and yields the usage of this one process. The clock is read
  // afterwards, so the wall time includes the child's exit.
  wait4(child, &status, 0, &usage);
  result.wall_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() -
                                                             start)
                       .count();
  // A child killed at the deadline by SIGKILL (9) gives 128 + 9 = 137.
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  result.max_rss_kib = usage.ru_maxrss;
  if (!written) throw std::runtime_error("cannot write the standard input of " + argv[0]);
  return result;
}

// Sorts its own copy, leaving the caller's order intact. For 4, 1, 3, 2 the middle pair is 2 and
// 3, giving 2.5.
double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

Spread spread_of(std::vector<double> values) {
  if (values.empty()) return {};
  Spread spread;
  spread.median = median(values);
  const auto [least, greatest] = std::minmax_element(values.begin(), values.end());
  spread.min = *least;
  spread.max = *greatest;
  return spread;
}

// Each round runs every contender once, so a slow spell of the machine is spread over them instead
// of falling on one.
std::vector<std::vector<Run>> interleaved(const std::vector<Contender>& contenders, int rounds,
                                          int warmup) {
  std::vector<std::vector<Run>> runs(contenders.size());
  for (int round = -warmup; round < rounds; ++round) {
    for (std::size_t i = 0; i < contenders.size(); ++i) {
      const Contender& contender = contenders[i];
      Run result = run(contender.argv, contender.directory);
      if (!contender.right(result)) {
        throw std::runtime_error(contender.name + " went wrong (exit code " +
                                 std::to_string(result.exit_code) + "):\n" + result.out);
      }
      // With a warmup of 2, rounds -2 and -1 are checked but not kept.
      if (round >= 0) runs[i].push_back(std::move(result));
    }
  }
  return runs;
}

std::vector<double> wall_times(const std::vector<Run>& runs) {
  std::vector<double> times;
  for (const Run& each : runs) times.push_back(each.wall_ms);
  return times;
}

double peak_kib(const std::filesystem::path& peak_rss, const std::vector<std::string>& argv,
                const std::filesystem::path& directory, std::chrono::milliseconds limit) {
  std::vector<std::string> probed = {peak_rss.string()};
  probed.insert(probed.end(), argv.begin(), argv.end());
  const Run result = run(probed, directory, "", limit);
  constexpr std::string_view kMark = "peak-rss-kib ";
  // The last mark counts, so the same words earlier in the program's output do no harm.
  const std::size_t at = result.out.rfind(kMark);
  if (result.exit_code != 0 || at == std::string::npos) {
    throw std::runtime_error(argv[0] + " under peak_rss went wrong (exit code " +
                             std::to_string(result.exit_code) + ")");
  }
  return std::atof(result.out.c_str() + at + kMark.size());
}

std::vector<double> paired_ratios(const std::vector<Run>& a, const std::vector<Run>& b) {
  std::vector<double> ratios;
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
    // Pairs by index; a longer list's tail and pairs with a zero divisor are left out, so the
    // result can be shorter than either list.
    if (b[i].wall_ms > 0) ratios.push_back(a[i].wall_ms / b[i].wall_ms);
  }
  return ratios;
}

int guarded_main(const char* name, int (*body)(int, char**), int argc, char** argv) {
  try {
    return body(argc, argv);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s: %s\n", name, error.what());
    return 2;
  }
}

}  // namespace bench
