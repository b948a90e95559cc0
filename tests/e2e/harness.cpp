#include "e2e/harness.h"
#include "e2e/strict_twin.h"
#include "e2e/wine.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <system_error>

#include "base/ascii.h"

extern char** environ;

namespace kolvameno::e2e {

namespace {

std::string environment_value(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::string(value) : std::string();
}

std::vector<std::string> words_of(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

fs::path programs_directory() {
  const std::string configured = environment_value("KOLVAMENO_BIN_DIR");
  if (!configured.empty()) return configured;
#ifdef KV_NATIVE_BIN_DIR
  return KV_NATIVE_BIN_DIR;
#else
  return fs::current_path();
#endif
}

void write_bytes(const fs::path& path, std::string_view bytes) {
  std::error_code error;
  fs::create_directories(path.parent_path(), error);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) ADD_FAILURE() << "cannot write " << path;
}

// A pipe whose ends are not inherited by the programs that other tests start.
bool make_pipe(int fds[2]) { return pipe2(fds, O_CLOEXEC) == 0; }

void close_fd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

}  // namespace

LibraryBackend library_backend() {
  return environment_value("KOLVAMENO_E2E_BACKEND") == "NwRfc" ? LibraryBackend::NwRfc
                                                                  : LibraryBackend::Simulator;
}

fs::path Launcher::sdk_standin_file() const {
  const fs::path directory = programs_directory() / "nwrfc-standin";
  const fs::path windows = directory / "sapnwrfc.dll";
  if (fs::exists(windows)) return windows;
  return directory / "libsapnwrfc.so";
}

fs::path Launcher::program_file(std::string_view name) const {
  const fs::path directory = programs_directory();
  const fs::path windows = directory / (std::string(name) + ".exe");
  if (fs::exists(windows)) return windows;
  return directory / std::string(name);
}

std::vector<std::string> Launcher::command(const fs::path& program,
                                           const std::vector<std::string>& arguments) const {
  std::vector<std::string> line = words_of(environment_value("KOLVAMENO_LAUNCHER"));
  line.push_back(program.string());
  line.insert(line.end(), arguments.begin(), arguments.end());
  return line;
}

Environment Launcher::environment(const Installation&) const { return {}; }

std::string Launcher::map_drives(const Installation& installation) const {
  std::string lines;
  for (char letter : installation.drive_letters()) {
    lines += std::string("Drive.") + letter + "=" + installation.drive(letter).string() + "\n";
  }
  return lines;
}

std::string Launcher::console_text(std::string_view text) const { return std::string(text); }

const Launcher& default_launcher() {
  if (const Launcher* wine = wine_launcher_from_environment()) return *wine;
  static const Launcher launcher;
  return launcher;
}

Installation::Installation(const Launcher& launcher) : launcher_(launcher) {
  std::string pattern = (fs::temp_directory_path() / "kolvameno-e2e-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    ADD_FAILURE() << "cannot create a temporary installation: " << std::strerror(errno);
  }
  root_ = pattern;
  fs::create_directories(bin());
  fs::create_directories(work());
  add_drive('C');
  add_drive('D');
  if (library_backend() == LibraryBackend::NwRfc) {
    const fs::path standin = launcher_.sdk_standin_file();
    std::error_code error;
    fs::copy_file(standin, bin() / standin.filename(), error);
    if (error) ADD_FAILURE() << "cannot copy " << standin << ": " << error.message();
    write_library_settings("");
  }
}

Installation::~Installation() {
  if (!environment_value("KOLVAMENO_KEEP_E2E").empty()) {
    std::fprintf(stderr, "kept installation %s\n", root_.c_str());
    return;
  }
  std::error_code error;
  fs::remove_all(root_, error);
}

fs::path Installation::drive(char letter) const {
  return root_ / (std::string("drive_") + kolvameno::lower_case(letter));
}

void Installation::add_drive(char letter) {
  letter = kolvameno::upper_case(letter);
  if (drives_.find(letter) == std::string::npos) drives_.push_back(letter);
  fs::create_directories(drive(letter));
  write_settings(settings_lines_);
}

fs::path Installation::host_path(std::string_view windows_path) const {
  fs::path path;
  std::string_view rest = windows_path;
  if (rest.size() >= 2 && rest[1] == ':') {
    path = drive(rest[0]);
    rest.remove_prefix(2);
  } else if (!rest.empty() && (rest[0] == '\\' || rest[0] == '/')) {
    path = drive('C');
  } else {
    path = work();
  }
  std::string part;
  for (char c : rest) {
    if (c == '\\' || c == '/') {
      if (!part.empty()) path /= part;
      part.clear();
    } else {
      part.push_back(c);
    }
  }
  if (!part.empty()) path /= part;
  return path;
}

void Installation::write_file(std::string_view windows_path, std::string_view bytes) const {
  write_bytes(host_path(windows_path), bytes);
}

void Installation::write_host_file(const fs::path& path, std::string_view bytes) const {
  write_bytes(path, bytes);
}

std::optional<std::string> Installation::read_file(std::string_view windows_path) const {
  std::ifstream in(host_path(windows_path), std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

void Installation::write_settings(std::string_view lines) {
  settings_lines_ = std::string(lines);
  if (!settings_lines_.empty() && settings_lines_.back() != '\n') settings_lines_.push_back('\n');
  write_raw_settings(settings_lines_ + launcher_.map_drives(*this));
}

void Installation::write_raw_settings(std::string_view bytes) const {
  std::error_code error;
  fs::remove_all(settings_file(), error);
  write_bytes(settings_file(), bytes);
}

void Installation::write_library_settings(std::string_view lines) const {
  const std::string backend = library_backend() == LibraryBackend::NwRfc ? "Backend=NwRfc\n" : "";
  write_bytes(library_settings_file(), backend + std::string(lines));
}

fs::path Installation::installed_program(std::string_view name) const {
  const fs::path built = launcher_.program_file(name);
  const fs::path copy = bin() / built.filename();
  std::error_code error;
  if (!fs::exists(copy)) {
    fs::copy_file(built, copy, error);
    if (error) ADD_FAILURE() << "cannot copy " << built << ": " << error.message();
    fs::permissions(copy, fs::perms::owner_all, fs::perm_options::add, error);
  }
  return copy;
}

RunResult Installation::run(std::string_view name, const std::vector<std::string>& arguments,
                            const RunOptions& options) const {
  // A run whose output goes to a file, or that is to fail a write, is not made twice.
  if (name == "kolvameno" && options.strict_twin && !options.output_file &&
      !options.file_size_limit && strict_lane()) {
    if (std::optional<RunResult> result = run_with_strict_twin(arguments, options)) {
      return *result;
    }
  }
  return run_once(name, arguments, options);
}

std::optional<RunResult> Installation::run_with_strict_twin(
    const std::vector<std::string>& arguments, const RunOptions& options) const {
  std::error_code error;
  // Only a settings file the sensor reads as text can take one more line.
  const bool has_settings = fs::exists(settings_file(), error);
  if (has_settings && !fs::is_regular_file(settings_file(), error)) return std::nullopt;
  std::string settings;
  if (has_settings) {
    std::ifstream in(settings_file(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    settings = text.str();
  }
  if (has_strict_line(settings)) return std::nullopt;
  // The working directory as the test left it waits aside; the twin runs in a copy.
  const fs::path saved = root_ / "work-before-the-strict-twin";
  fs::rename(work(), saved, error);
  if (error) return std::nullopt;
  fs::copy(saved, work(), fs::copy_options::recursive | fs::copy_options::copy_symlinks, error);
  if (error) {
    fs::remove_all(work(), error);
    fs::rename(saved, work(), error);
    return std::nullopt;
  }
  std::string strict = settings;
  if (!strict.empty() && strict.back() != '\n') strict += "\n";
  write_bytes(settings_file(), strict + "Strict=Yes\n");
  const RunResult twin = run_once("kolvameno", arguments, options);
  if (has_settings) {
    write_bytes(settings_file(), settings);
  } else {
    fs::remove(settings_file(), error);
  }
  fs::remove_all(work(), error);
  fs::rename(saved, work(), error);
  if (error) ADD_FAILURE() << "cannot put the working directory back: " << error.message();

  const RunResult plain = run_once("kolvameno", arguments, options);
  check_strict_twin(plain, twin, !names_text_dialect(settings));
  return plain;
}

RunResult Installation::run_once(std::string_view name, const std::vector<std::string>& arguments,
                                 const RunOptions& options) const {
  RunResult result;
  const std::vector<std::string> line = launcher_.command(installed_program(name), arguments);

  // Everything the child needs is made before the fork: after it, only plain system calls.
  std::map<std::string, std::string> variables;
  for (char** each = environ; *each != nullptr; ++each) {
    const std::string entry(*each);
    const std::size_t equals = entry.find('=');
    if (equals != std::string::npos) variables[entry.substr(0, equals)] = entry.substr(equals + 1);
  }
  for (const auto& [key, value] : launcher_.environment(*this)) variables[key] = value;
  // The SDK stand-in records what it is asked to open in the working directory.
  if (library_backend() == LibraryBackend::NwRfc)
    variables["NWRFC_STANDIN_RECORD"] = "nwrfc-parameters.txt";
  for (const auto& [key, value] : options.environment) variables[key] = value;
  std::vector<std::string> entries;
  for (const auto& [key, value] : variables) entries.push_back(key + "=" + value);
  std::vector<char*> envp;
  for (std::string& entry : entries) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::vector<std::string> words = line;
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const std::string directory = work().string();
  const std::string output_file = options.output_file ? options.output_file->string() : "";
  const bool ignore_file_size_signal = options.file_size_limit && running_under_wine();

  int in_pipe[2] = {-1, -1};
  int out_pipe[2] = {-1, -1};
  int err_pipe[2] = {-1, -1};
  if (!make_pipe(out_pipe) || !make_pipe(err_pipe) || (options.input && !make_pipe(in_pipe))) {
    ADD_FAILURE() << "cannot make pipes: " << std::strerror(errno);
    return result;
  }
  // A program that ends before it has read its input must not end the test with SIGPIPE.
  signal(SIGPIPE, SIG_IGN);

  const pid_t child = fork();
  if (child == 0) {
    setpgid(0, 0);  // its own process group, so that a timeout ends what it started too
    const int input = options.input ? in_pipe[0] : open("/dev/null", O_RDONLY);
    const int output = output_file.empty()
                           ? out_pipe[1]
                           : open(output_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (input < 0 || output < 0 || dup2(input, 0) < 0 || dup2(output, 1) < 0 ||
        dup2(err_pipe[1], 2) < 0 || chdir(directory.c_str()) != 0) {
      _exit(126);
    }
    if (options.file_size_limit) {
      const rlimit limit{*options.file_size_limit, *options.file_size_limit};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
      if (ignore_file_size_signal) signal(SIGXFSZ, SIG_IGN);
    }
    execve(argv[0], argv.data(), envp.data());
    if (errno == ENOENT) {
      // A launcher given by name only: look it up on PATH.
      execvpe(argv[0], argv.data(), envp.data());
    }
    _exit(127);
  }
  close_fd(out_pipe[1]);
  close_fd(err_pipe[1]);
  close_fd(in_pipe[0]);
  if (child < 0) {
    ADD_FAILURE() << "cannot start " << name << ": " << std::strerror(errno);
    close_fd(out_pipe[0]);
    close_fd(err_pipe[0]);
    close_fd(in_pipe[1]);
    return result;
  }

  std::string_view pending_input = options.input ? std::string_view(*options.input) : "";
  if (in_pipe[1] >= 0) {
    fcntl(in_pipe[1], F_SETFL, fcntl(in_pipe[1], F_GETFL) | O_NONBLOCK);
    if (pending_input.empty()) close_fd(in_pipe[1]);
  }

  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + options.timeout;
  // Once the program has ended, what it started may still hold its output open; that is
  // read for a short while, not waited for.
  std::optional<Clock::time_point> drain_until;
  int status = 0;
  bool ended = false;
  while (out_pipe[0] >= 0 || err_pipe[0] >= 0) {
    const Clock::time_point now = Clock::now();
    if (!ended && now >= deadline) {
      result.timed_out = true;
      kill(-child, SIGKILL);
      kill(child, SIGKILL);
      break;
    }
    if (drain_until && now >= *drain_until) break;
    pollfd fds[3];
    nfds_t count = 0;
    for (int fd : {out_pipe[0], err_pipe[0]}) {
      if (fd >= 0) fds[count++] = pollfd{fd, POLLIN, 0};
    }
    if (in_pipe[1] >= 0) fds[count++] = pollfd{in_pipe[1], POLLOUT, 0};
    poll(fds, count, 50);
    for (nfds_t i = 0; i < count; ++i) {
      if (fds[i].revents == 0) continue;
      if (fds[i].fd == in_pipe[1]) {
        const ssize_t written = write(in_pipe[1], pending_input.data(), pending_input.size());
        if (written > 0) pending_input.remove_prefix(static_cast<std::size_t>(written));
        if (written < 0 && errno != EAGAIN) pending_input = {};
        if (pending_input.empty()) close_fd(in_pipe[1]);
        continue;
      }
      char buffer[65536];
      const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
      int& fd = fds[i].fd == out_pipe[0] ? out_pipe[0] : err_pipe[0];
      std::string& sink = fds[i].fd == out_pipe[0] ? result.out : result.err;
      if (got > 0) {
        sink.append(buffer, static_cast<std::size_t>(got));
      } else if (got == 0 || errno != EINTR) {
        close_fd(fd);
      }
    }
    if (!ended && waitpid(child, &status, WNOHANG) == child) {
      ended = true;
      drain_until = Clock::now() + std::chrono::seconds(2);
    }
  }
  close_fd(out_pipe[0]);
  close_fd(err_pipe[0]);
  close_fd(in_pipe[1]);
  if (!ended) {
    if (!result.timed_out) {
      // The output ended first; the program gets until the deadline to end as well.
      while (waitpid(child, &status, WNOHANG) == 0) {
        if (Clock::now() >= deadline) {
          result.timed_out = true;
          kill(-child, SIGKILL);
          kill(child, SIGKILL);
          break;
        }
        usleep(10000);
      }
    }
    if (result.timed_out) waitpid(child, &status, 0);
  }
  if (result.timed_out) {
    ADD_FAILURE() << name << " did not end within " << options.timeout.count()
                  << " ms and was killed";
    return result;
  }
  if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.exit_code = 128 + WTERMSIG(status);
  // Shown with the test's output when it fails: what went wrong where a launcher (Wine) or the
  // program said more than its standard output tells.
  if (!result.err.empty()) {
    std::cerr << "[" << name << " exit " << result.exit_code << ", standard error] " << result.err
              << "\n";
  }
  return result;
}

std::string error_document(std::string_view message) {
  return "<Prtg>\n<Error>1</Error>\n<Text>" + std::string(message) + "</Text>\n</Prtg>\n";
}

}  // namespace kolvameno::e2e
