#include "e2e/wine.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <system_error>
#include <thread>

#include "base/ascii.h"

extern char** environ;

namespace kolvameno::e2e {

namespace {

constexpr const char* kWine = "/usr/lib/wine/wine64";
constexpr const char* kWineServer = "/usr/lib/wine/wineserver";
// The prefix's wineserver outlives its last program by this long: long enough for the
// pauses of one test, short enough that a test program killed before its clean-up leaves
// nothing running for long (scripts/test stops those at the end of the lane anyway).
constexpr const char* kServerPersistence = "-p60";
// Mono and Gecko are not wanted (and must not be fetched); the menu builder has no desktop.
constexpr const char* kDllOverrides = "mscoree,mshtml=;winemenubuilder.exe=d";

std::string environment_value(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::string(value) : std::string();
}

Environment wine_environment(const fs::path& prefix) {
  return {{"WINEPREFIX", prefix.string()},
          {"WINEDEBUG", "-all"},
          {"WINEDLLOVERRIDES", kDllOverrides}};
}

// Runs a Wine tool with standard streams of its own (so that nothing it leaves running
// holds a test's pipes) and waits for it, at most `timeout`. Returns its exit code, or -1.
int run_quietly(std::vector<std::string> words, const Environment& extra,
                std::chrono::milliseconds timeout) {
  std::vector<std::string> entries;
  for (char** each = environ; *each != nullptr; ++each) {
    const std::string entry(*each);
    bool replaced = false;
    for (const auto& [key, value] : extra) replaced |= entry.rfind(key + "=", 0) == 0;
    if (!replaced) entries.push_back(entry);
  }
  for (const auto& [key, value] : extra) entries.push_back(key + "=" + value);
  std::vector<char*> envp;
  for (std::string& entry : entries) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  const pid_t child = fork();
  if (child == 0) {
    setpgid(0, 0);
    const int null = open("/dev/null", O_RDWR);
    if (null < 0 || dup2(null, 0) < 0 || dup2(null, 1) < 0 || dup2(null, 2) < 0) _exit(126);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  if (child < 0) return -1;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  int status = 0;
  while (waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() >= deadline) {
      kill(-child, SIGKILL);
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The first three figures of /proc/loadavg.
std::string load_average() {
  std::ifstream in("/proc/loadavg");
  std::string one, five, fifteen;
  in >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

// Points `link` at `target`, replacing what was there.
void set_link(const fs::path& link, const fs::path& target) {
  std::error_code error;
  if (fs::is_symlink(link, error) && fs::read_symlink(link, error) == target) return;
  fs::remove(link, error);
  fs::create_directory_symlink(target, link, error);
  if (error) ADD_FAILURE() << "cannot link " << link << " to " << target << ": " << error.message();
}

// Makes `wanted` the directory that the link `work` names, moving what work/ holds there
// (entry by entry, so that `wanted` may already hold files of the test).
void place_work(const fs::path& work, const fs::path& wanted) {
  std::error_code error;
  const bool linked = fs::is_symlink(work, error);
  if (linked && fs::read_symlink(work, error) == wanted) return;
  const fs::path source = linked ? fs::read_symlink(work, error) : work;
  fs::create_directories(wanted, error);
  std::vector<fs::path> entries;
  for (const fs::directory_entry& entry : fs::directory_iterator(source, error)) {
    entries.push_back(entry.path());
  }
  for (const fs::path& entry : entries) {
    fs::rename(entry, wanted / entry.filename(), error);
    if (error) break;
  }
  if (!error) {
    if (linked) fs::remove(work, error);
    if (!error) fs::remove(source, error);  // empty now
  }
  if (!error) fs::create_directory_symlink(wanted, work, error);
  if (error) ADD_FAILURE() << "cannot move " << work << " to " << wanted << ": " << error.message();
}

}  // namespace

WineLauncher::WineLauncher(fs::path lane_prefix) : lane_prefix_(std::move(lane_prefix)) {}

WineLauncher::~WineLauncher() {
  const bool keep = !environment_value("KOLVAMENO_KEEP_E2E").empty();
  for (auto& [root, prefix] : prefixes_) {
    if (prefix.started) {
      // The orderly "-k" (the server ends its processes, then itself) takes most of a
      // second, but a server ended by SIGKILL or SIGTERM leaves Wine's own processes
      // (services, device manager) running without it, busy, for good.
      run_quietly({kWineServer, "-k"}, wine_environment(prefix.directory),
                  std::chrono::seconds(30));
    }
    if (!keep) {
      std::error_code error;
      fs::remove_all(prefix.directory, error);  // links are removed, never followed
    }
  }
}

std::vector<std::string> WineLauncher::command(const fs::path& program,
                                               const std::vector<std::string>& arguments) const {
  std::vector<std::string> line{kWine, program.string()};
  line.insert(line.end(), arguments.begin(), arguments.end());
  return line;
}

Environment WineLauncher::environment(const Installation& installation) const {
  std::lock_guard<std::mutex> lock(mutex_);
  Prefix& prefix = prefix_for(installation);
  link_drives(installation, prefix);

  // The working directory moves onto drive C:, where a Windows probe has it; work/ stays
  // as a link, so that the harness and the test find it where they expect it.
  place_work(installation.work(), prefix.working_directory.empty()
                                      ? installation.drive('C') / "e2e-work"
                                      : prefix.working_directory);
  if (!prefix.started) start(prefix);
  return wine_environment(prefix.directory);
}

std::string WineLauncher::map_drives(const Installation& installation) const {
  std::lock_guard<std::mutex> lock(mutex_);
  link_drives(installation, prefix_for(installation));
  return "";  // the drives are the prefix's; Drive.X lines would be ignored on Windows
}

std::string WineLauncher::console_text(std::string_view text) const {
  // The C runtime's text mode turns every "\n" it writes into "\r\n".
  std::string windows;
  windows.reserve(text.size() + text.size() / 8);
  for (char c : text) {
    if (c == '\n') windows.push_back('\r');
    windows.push_back(c);
  }
  return windows;
}

fs::path WineLauncher::prefix_of(const Installation& installation) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return prefix_for(installation).directory;
}

void WineLauncher::set_working_directory(const Installation& installation,
                                         const fs::path& host_directory) const {
  std::lock_guard<std::mutex> lock(mutex_);
  prefix_for(installation).working_directory = fs::absolute(host_directory);
}

WineLauncher::Prefix& WineLauncher::prefix_for(const Installation& installation) const {
  const auto found = prefixes_.find(installation.root());
  if (found != prefixes_.end()) return found->second;

  Prefix& prefix = prefixes_[installation.root()];
  prefix.directory = lane_prefix_.parent_path() / "e2e-wine" / installation.root().filename();
  std::error_code error;
  fs::remove_all(prefix.directory, error);
  fs::create_directories(prefix.directory / "dosdevices", error);
  // A prefix is its registry, its timestamp (so that Wine sees it as up to date and does not
  // boot it anew) and its drives.
  for (const char* file : {"system.reg", "user.reg", "userdef.reg", ".update-timestamp"}) {
    fs::copy_file(lane_prefix_ / file, prefix.directory / file,
                  fs::copy_options::overwrite_existing, error);
    if (error) {
      ADD_FAILURE() << "cannot copy " << (lane_prefix_ / file) << " (is " << lane_prefix_
                    << " an initialised Wine prefix? scripts/wine-run --prefix=" << lane_prefix_
                    << " --init makes it): " << error.message();
    }
  }
  return prefix;
}

void WineLauncher::link_drives(const Installation& installation, const Prefix& prefix) const {
  const fs::path devices = prefix.directory / "dosdevices";
  for (char letter : installation.drive_letters()) {
    const std::string drive = std::string(1, kolvameno::lower_case(letter)) + ":";
    set_link(devices / drive, fs::absolute(installation.drive(letter)));
  }
  // The programs lie in bin/, outside the drives: Z: reaches them, as Wine's own prefixes do.
  set_link(devices / "z:", "/");
  // Wine itself runs from C:\windows.
  set_link(installation.drive('C') / "windows", fs::absolute(lane_prefix_ / "drive_c" / "windows"));
}

void WineLauncher::start(Prefix& prefix) const {
  const Environment environment = wine_environment(prefix.directory);
  // The server first, then one program that brings Wine's own processes up: all of them
  // get these quiet streams instead of the first test run's pipes.
  if (run_quietly({kWineServer, kServerPersistence}, environment, std::chrono::seconds(30)) != 0) {
    ADD_FAILURE() << "cannot start the wineserver of " << prefix.directory;
    return;
  }
  // On a busy machine Wine's first program in a fresh prefix now and then fails before it
  // runs anything of its own (it prints nothing and should end with 0). That is Wine's, not
  // the test's: it is logged where the Windows lane reports its reruns, and made once more.
  const int first = run_quietly({kWine, "cmd.exe", "/c", "exit"}, environment,
                                std::chrono::seconds(60));
  if (first != 0) {
    log_rerun("Wine's first program in " + prefix.directory.string() + " ended with exit code " +
              std::to_string(first));
    const int second = run_quietly({kWine, "cmd.exe", "/c", "exit"}, environment,
                                   std::chrono::seconds(60));
    if (second != 0) {
      ADD_FAILURE() << "Wine does not start in " << prefix.directory << ": exit codes " << first
                    << " and " << second;
    }
  }
  prefix.started = true;
}

void WineLauncher::log_rerun(const std::string& what) const {
  const std::string line = "e2e: " + what + " (load " + load_average() + "), run again";
  std::fprintf(stderr, "%s\n", line.c_str());
  static std::mutex log_mutex;  // not mutex_: start() logs while holding it
  std::lock_guard<std::mutex> lock(log_mutex);
  std::ofstream(lane_prefix_.string() + ".reruns", std::ios::app) << line << "\n";
}

bool WineLauncher::failed_before_the_program(std::string_view name,
                                             const std::vector<std::string>& arguments,
                                             const RunResult& result) const {
  if (result.timed_out || result.exit_code == 0 || !result.out.empty() || !result.err.empty()) {
    return false;
  }
  std::string line(name);
  for (const std::string& argument : arguments) line += " " + argument;
  log_rerun(line + " under Wine ended with exit code " + std::to_string(result.exit_code) +
            " and printed nothing");
  return true;
}

fs::path wine_lane_prefix() {
  const std::string configured = environment_value("KOLVAMENO_WINE_PREFIX");
  if (!configured.empty()) return fs::absolute(configured);
  return fs::absolute(fs::path(environment_value("KOLVAMENO_BIN_DIR")) / "wine-prefix");
}

const Launcher* wine_launcher_from_environment() {
  if (!running_under_wine()) return nullptr;
  static const WineLauncher launcher(wine_lane_prefix());
  return &launcher;
}

bool running_under_wine() { return environment_value("KOLVAMENO_LAUNCHER") == "wine"; }

}  // namespace kolvameno::e2e
