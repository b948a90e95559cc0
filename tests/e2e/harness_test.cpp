// The harness itself: what every end-to-end test relies on.
#include "e2e/harness.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace kolvameno::e2e {
namespace {

// Runs a shell script in place of a built program.
class ShellLauncher : public Launcher {
 public:
  fs::path program_file(std::string_view) const override { return "/bin/sh"; }
  std::vector<std::string> command(const fs::path& program,
                                   const std::vector<std::string>& arguments) const override {
    std::vector<std::string> line{program.string(), "-c"};
    line.insert(line.end(), arguments.begin(), arguments.end());
    return line;
  }
};

TEST(Harness, InputOutputErrorsAndExitCode) {
  ShellLauncher shell;
  Installation install(shell);
  RunOptions options;
  options.input = "line 1\nline 2";
  options.environment = {{"KV_HARNESS_TEST", "set"}};
  const RunResult result =
      install.run("sh", {"cat; printf '%s' \"$KV_HARNESS_TEST\" >&2; exit 3"}, options);
  EXPECT_EQ(result.out, "line 1\nline 2");
  EXPECT_EQ(result.err, "set");
  EXPECT_EQ(result.exit_code, 3);
  EXPECT_FALSE(result.timed_out);
}

TEST(Harness, RunsInTheWorkingDirectoryWithDrivesInTheSettings) {
  ShellLauncher shell;
  Installation install(shell);
  install.write_settings("OutputMode=Ferrask");
  install.write_file("C:\\PRTG_Path.Txt", "x");
  const RunResult result = install.run("sh", {"pwd; cat ../bin/Kolvameno.cfg; read x; echo $x"});
  EXPECT_EQ(result.out, fs::canonical(install.work()).string() + "\nOutputMode=Ferrask\n" +
                            "Drive.C=" + install.drive('C').string() + "\nDrive.D=" +
                            install.drive('D').string() + "\n\n");
  EXPECT_EQ(install.read_file("\\PRTG_Path.Txt"), "x");
  EXPECT_EQ(install.host_path("D:\\a/b"), install.drive('D') / "a" / "b");
  EXPECT_EQ(install.host_path("rel\\x"), install.work() / "rel" / "x");
}

TEST(Harness, ProgramThatDoesNotEndIsKilledAndReported) {
  ShellLauncher shell;
  Installation install(shell);
  RunOptions options;
  options.timeout = std::chrono::milliseconds(300);
  RunResult result;
  EXPECT_NONFATAL_FAILURE(result = install.run("sh", {"echo started; sleep 30"}, options),
                          "did not end");
  EXPECT_TRUE(result.timed_out);
  EXPECT_EQ(result.out, "started\n");
}

// Each run waits until all of them have started: only runs that really run at the same time
// end before the timeout. Results come back in the order of the argument lists, each with
// its own output and exit code.
TEST(Harness, RunsTogetherOverlapAndAreReportedInOrder) {
  ShellLauncher shell;
  Installation install(shell);
  constexpr int kRuns = 8;
  std::vector<std::vector<std::string>> runs;
  for (int i = 0; i < kRuns; ++i) {
    runs.push_back({"touch started." + std::to_string(i) + "; "
                    "while [ $(ls | grep -c started) -lt " + std::to_string(kRuns) + " ]; do "
                    "sleep 0.01; done; echo run " + std::to_string(i) + "; exit " +
                    std::to_string(i)});
  }
  RunOptions options;
  options.timeout = std::chrono::seconds(10);
  const std::vector<RunResult> results = install.run_together("sh", runs, options);
  ASSERT_EQ(results.size(), static_cast<std::size_t>(kRuns));
  for (int i = 0; i < kRuns; ++i) {
    EXPECT_EQ(results[i].out, "run " + std::to_string(i) + "\n");
    EXPECT_EQ(results[i].exit_code, i);
    EXPECT_FALSE(results[i].timed_out);
  }
}

}  // namespace
}  // namespace kolvameno::e2e
