// The Windows executables under Wine: a Launcher for the end-to-end harness.
//
// Asked for with KOLVAMENO_LAUNCHER=wine and KOLVAMENO_BIN_DIR naming the Windows build
// (kolvameno.exe, kolvameno-profile.exe). Every installation gets a Wine prefix of its own,
// made from the lane's prefix ($KOLVAMENO_WINE_PREFIX, else $KOLVAMENO_BIN_DIR/wine-prefix,
// the prefix scripts/wine-run makes for the build's unit tests) in a few milliseconds: its own
// registry and drive letters, the lane prefix's C:\windows linked in. So under Wine the
// program sees what a Windows machine would show it:
//
//   - the installation's drive_x directories are its drives X: (the prefix's dosdevices
//     links), C: included: C:\PRTG_Path.Txt and C:\Program Files (x86)\... are files of the
//     installation's drive_c;
//   - the working directory lies on drive C: (work/ is moved into drive_c and left behind as
//     a link, so the test's paths stay valid), so a path that begins with '\' is taken from
//     the root of C:, as Installation::host_path says (set_working_directory moves it
//     elsewhere, for the cases of another current drive);
//   - files are opened by the Windows C runtime (text mode, CR LF), and standard output is
//     a console program's: every "\n" it prints arrives as "\r\n" (console_text);
//   - the exit code is the program's own.
//
// The prefix's wineserver is started with standard streams of its own before the first
// run, so that no Wine process it spawns holds a run's output open; it is stopped when the
// test program ends (and by scripts/test's lane trap when a test program was killed).
// Prefixes lie below $KOLVAMENO_WINE_PREFIX/../e2e-wine/.
#pragma once

#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "e2e/harness.h"

namespace kolvameno::e2e {

class WineLauncher : public Launcher {
 public:
  // `lane_prefix`: an initialised Wine prefix whose C:\windows the installations share.
  explicit WineLauncher(fs::path lane_prefix);
  ~WineLauncher() override;  // stops every prefix it made and removes it

  std::vector<std::string> command(const fs::path& program,
                                   const std::vector<std::string>& arguments) const override;
  Environment environment(const Installation& installation) const override;
  std::string map_drives(const Installation& installation) const override;
  std::string console_text(std::string_view text) const override;
  // A run that failed with nothing at all on standard output and standard error: the
  // programs under test print on every path, but on a busy machine Wine now and then fails
  // a program's start that way.
  bool failed_before_the_program(std::string_view name, const std::vector<std::string>& arguments,
                                 const RunResult& result) const override;

  // The prefix of `installation` (made on first use), for tests that look inside it.
  fs::path prefix_of(const Installation& installation) const;

  // Runs the programs of `installation` in `host_directory` (a directory of one of its
  // drives) instead of C:\e2e-work: work/'s content moves there and work/ links to it.
  void set_working_directory(const Installation& installation,
                             const fs::path& host_directory) const;

 private:
  struct Prefix {
    fs::path directory;
    fs::path working_directory;  // on a drive; empty: drive_c/e2e-work
    bool started = false;        // the wineserver runs and Wine's own processes are up
  };
  Prefix& prefix_for(const Installation& installation) const;
  void link_drives(const Installation& installation, const Prefix& prefix) const;
  void start(Prefix& prefix) const;
  // Logs a run that Wine failed and that is made again, on standard error and in the lane
  // prefix's ".reruns" file, which the Windows lane of scripts/test lists.
  void log_rerun(const std::string& what) const;

  fs::path lane_prefix_;
  mutable std::mutex mutex_;
  mutable std::map<fs::path, Prefix> prefixes_;  // by installation root
};

// The lane's prefix: $KOLVAMENO_WINE_PREFIX, else $KOLVAMENO_BIN_DIR/wine-prefix.
fs::path wine_lane_prefix();

// The Wine launcher when the environment asks for it (KOLVAMENO_LAUNCHER=wine), else null.
// A lane prefix that is missing or not initialised is reported as a test failure.
const Launcher* wine_launcher_from_environment();

// Whether the end-to-end tests run the Windows executables under Wine.
bool running_under_wine();

}  // namespace kolvameno::e2e
