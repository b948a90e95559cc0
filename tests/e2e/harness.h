// The end-to-end harness: a temporary installation per test, and the built programs run in
// it as a monitoring host would run them.
//
//   Installation install;                      // root/bin, root/work, drives C: and D:
//   install.write_file("C:\\PRTG_Path.Txt", "D:\\PRTG\r\n");
//   install.write_settings("OutputMode=Ferrask\n");
//   RunResult r = install.run("kolvameno", {"SAP1", "TRANID=SU01"});
//   EXPECT_EQ(r.out, install.console("<Prtg>\n..."));
//   EXPECT_EQ(r.exit_code, 2);
//
// Layout of an installation (a fresh temporary directory, removed at the end unless the
// environment sets KOLVAMENO_KEEP_E2E):
//   bin/          a copy of each program a test runs (the sensor finds Kolvameno.cfg beside
//                 its executable, so it is copied, not linked) and Kolvameno.cfg
//   work/         the working directory of every run
//   drive_c/ ...  the directories that stand for the drives C:, D: (and more on request)
//
// Which programs run and how is the Launcher's business: by default the native builds in
// KV_NATIVE_BIN_DIR, or those in $KOLVAMENO_BIN_DIR (kolvameno[.exe], kolvameno-profile[.exe]),
// started through the command in $KOLVAMENO_LAUNCHER when it is set (such as a Wine command).
//
// The programs' RFC library runs its simulator backend, or with KOLVAMENO_E2E_BACKEND=NwRfc its
// NwRfc backend over the stand-in of the SDK of the same build (nwrfc-standin/ beside the
// programs), which every installation gets beside the sensor, with "Backend=NwRfc" in
// bin/Rfc32.cfg; the stand-in records what it is asked to open in work/nwrfc-parameters.txt.
// The Launcher also gives the drives to the program (natively as Drive.X lines of
// Kolvameno.cfg) and says how console text looks on the program's side ("\n" natively,
// "\r\n" from a Windows console program).
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kolvameno::e2e {

namespace fs = std::filesystem;

using Environment = std::vector<std::pair<std::string, std::string>>;

enum class LibraryBackend { Simulator, NwRfc };

// The backend the environment asks for (see the top of this file).
LibraryBackend library_backend();

struct RunResult {
  std::string out;         // standard output, byte for byte
  std::string err;         // standard error
  int exit_code = -1;      // the exit code; 128 + signal when a signal ended the program
  bool timed_out = false;  // killed at the timeout (the harness also records a test failure)
  int pid = -1;            // the process the harness started (the launcher's, under one)
};

struct RunOptions {
  std::optional<std::string> input;  // standard input; without it, an empty one
  std::chrono::milliseconds timeout{20000};
  Environment environment;  // set for this run, besides the harness's own environment
  // In the strict lane, a run of the sensor is preceded by its Strict=Yes twin
  // (e2e/strict_twin.h); a test whose runs cannot be made twice turns that off.
  bool strict_twin = true;
  // Standard output into this file instead of RunResult::out.
  std::optional<fs::path> output_file;
  // The largest file the program may write (RLIMIT_FSIZE), to provoke a write that fails as
  // on a full disk. Under Wine the limit's signal is ignored for the program, as a Windows
  // program knows no such signal and sees the failed write alone.
  std::optional<std::uint64_t> file_size_limit;
  // Run on a thread of its own as soon as the program has started, with its process ID (the
  // launcher's, under one), while the harness collects the program's output; the run returns
  // once it has returned. For a test that looks at the running program from outside.
  std::function<void(int pid)> while_running;
};

class Installation;

// How the programs under test are found and started.
class Launcher {
 public:
  virtual ~Launcher() = default;

  // The built program `name` ("kolvameno", "kolvameno-profile") that an installation copies.
  virtual fs::path program_file(std::string_view name) const;

  // The SDK stand-in of the same build as the programs (sapnwrfc.dll or libsapnwrfc.so).
  virtual fs::path sdk_standin_file() const;

  // The command line that starts `program` (its copy in bin/) with `arguments`.
  virtual std::vector<std::string> command(const fs::path& program,
                                           const std::vector<std::string>& arguments) const;

  // Variables the launcher sets for runs in `installation`.
  virtual Environment environment(const Installation& installation) const;

  // Gives the program the installation's drives (Installation::drive_letters()): returns the
  // lines Kolvameno.cfg needs for it, natively "Drive.C=<root>/drive_c" and so on. A launcher
  // that gives drives another way does that here and returns "".
  virtual std::string map_drives(const Installation& installation) const;

  // Standard output as the program writes `text`, which is given with "\n" line ends.
  virtual std::string console_text(std::string_view text) const;

  // Whether the launcher failed the run of `name` (`arguments`) that gave `result` before the
  // program ran anything of its own; such a run is logged here and made once more.
  virtual bool failed_before_the_program(std::string_view name,
                                         const std::vector<std::string>& arguments,
                                         const RunResult& result) const;
};

// The launcher the environment asks for (see the top of this file).
const Launcher& default_launcher();

class Installation {
 public:
  explicit Installation(const Launcher& launcher = default_launcher());
  ~Installation();
  Installation(const Installation&) = delete;
  Installation& operator=(const Installation&) = delete;

  const Launcher& launcher() const { return launcher_; }
  const fs::path& root() const { return root_; }
  fs::path bin() const { return root_ / "bin"; }
  fs::path work() const { return root_ / "work"; }
  fs::path drive(char letter) const;         // root/drive_x
  const std::string& drive_letters() const { return drives_; }  // upper case, "CD" at first
  void add_drive(char letter);               // creates it and gives it to the program

  // The host path of a path as the sensor names it: "X:\rest" below drive X, "\rest" below
  // drive C, anything else below work/ ('\' and '/' both separate parts).
  fs::path host_path(std::string_view windows_path) const;

  // Writes a file (creating its directories) by the sensor's name for it or by host path.
  void write_file(std::string_view windows_path, std::string_view bytes) const;
  void write_host_file(const fs::path& path, std::string_view bytes) const;
  std::optional<std::string> read_file(std::string_view windows_path) const;

  // Kolvameno.cfg: `lines` first (so their line numbers are as written), then the drive
  // lines of the launcher. Without a call, the file holds the drive lines alone. A test must
  // not set Drive.X itself (the sensor refuses a repeated key).
  void write_settings(std::string_view lines);
  // Kolvameno.cfg exactly as given, without drive lines.
  void write_raw_settings(std::string_view bytes) const;
  fs::path settings_file() const { return bin() / "Kolvameno.cfg"; }

  // The library's Rfc32.cfg beside the sensor: the backend's line (Backend=NwRfc, when that
  // backend runs), then `lines`. Without a call, the backend's line alone.
  void write_library_settings(std::string_view lines) const;
  fs::path library_settings_file() const { return bin() / "Rfc32.cfg"; }

  // Runs program `name` from bin/ in work/ and waits for it, at most options.timeout.
  RunResult run(std::string_view name, const std::vector<std::string>& arguments,
                const RunOptions& options = {}) const;
  // Runs program `name` once for each list of arguments, all at the same time: every process
  // is started and held at a gate, which then opens for all of them at once. Waits for all
  // (at most options.timeout from the gate's opening) and returns their results in the
  // order of `argument_lists`. `options.input`, if given, goes to each of them.
  std::vector<RunResult> run_together(std::string_view name,
                                      const std::vector<std::vector<std::string>>& argument_lists,
                                      const RunOptions& options = {}) const;
  RunResult sensor(const std::vector<std::string>& arguments,
                   const RunOptions& options = {}) const {
    return run("kolvameno", arguments, options);
  }

  // Expected standard output for `text` written with "\n" line ends (Launcher::console_text).
  std::string console(std::string_view text) const { return launcher_.console_text(text); }

 private:
  fs::path installed_program(std::string_view name) const;
  RunResult run_once(std::string_view name, const std::vector<std::string>& arguments,
                     const RunOptions& options) const;
  // The sensor's run in the strict lane: its twin first, then the run itself.
  std::optional<RunResult> run_with_strict_twin(const std::vector<std::string>& arguments,
                                                const RunOptions& options) const;

  const Launcher& launcher_;
  fs::path root_;
  std::string drives_;
  std::string settings_lines_;
};

// The error document the sensor prints for `message`, as written (before console_text).
std::string error_document(std::string_view message);

}  // namespace kolvameno::e2e
