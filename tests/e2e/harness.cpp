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
#include <thread>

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

bool Launcher::failed_before_the_program(std::string_view, const std::vector<std::string>&,
                                         const RunResult&) const {
  return false;
}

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

namespace {

using Clock = std::chrono::steady_clock;

// A program started by the harness, from its start to its end.
struct Child {
  pid_t pid = -1;
  int out = -1;  // reading ends of its standard output and error
  int err = -1;
  int in = -1;   // writing end of its standard input, while input is pending
  std::string_view pending_input;
  Clock::time_point deadline;
  // Once the program has ended, what it started may still hold its output open; that is
  // read for a short while, not waited for.
  std::optional<Clock::time_point> drain_until;
  bool ended = false;
  int status = 0;
  RunResult result;
};

// What a child process needs, made before the fork: after it, only plain system calls.
struct Command {
  std::vector<std::string> words;
  std::vector<std::string> entries;
  std::vector<char*> argv;
  std::vector<char*> envp;
  std::string directory;
  std::string output_file;  // standard output there instead of into the pipe
  bool ignore_file_size_signal = false;
};

Command make_command(std::vector<std::string> line, const Environment& launcher_environment,
                     const RunOptions& options, std::string directory) {
  const Environment& run_environment = options.environment;
  Command command;
  command.output_file = options.output_file ? options.output_file->string() : "";
  command.ignore_file_size_signal = options.file_size_limit && running_under_wine();
  std::map<std::string, std::string> variables;
  for (char** each = environ; *each != nullptr; ++each) {
    const std::string entry(*each);
    const std::size_t equals = entry.find('=');
    if (equals != std::string::npos) variables[entry.substr(0, equals)] = entry.substr(equals + 1);
  }
  for (const auto& [key, value] : launcher_environment) variables[key] = value;
  // The SDK stand-in records what it is asked to open in the working directory.
  if (library_backend() == LibraryBackend::NwRfc)
    variables["NWRFC_STANDIN_RECORD"] = "nwrfc-parameters.txt";
  for (const auto& [key, value] : run_environment) variables[key] = value;
  for (const auto& [key, value] : variables) command.entries.push_back(key + "=" + value);
  for (std::string& entry : command.entries) command.envp.push_back(entry.data());
  command.envp.push_back(nullptr);
  command.words = std::move(line);
  for (std::string& word : command.words) command.argv.push_back(word.data());
  command.argv.push_back(nullptr);
  command.directory = std::move(directory);
  return command;
}

// A pipe that holds children back until it is closed at its writing end.
struct Gate {
  int reader = -1;
  int writer = -1;
};

// Starts `command`; with a gate, the child waits until the gate opens before it runs the
// program. False, with a test failure, when it cannot be started.
bool start_child(Command& command, const RunOptions& options, const Gate& gate, Child& child) {
  int in_pipe[2] = {-1, -1};
  int out_pipe[2] = {-1, -1};
  int err_pipe[2] = {-1, -1};
  if (!make_pipe(out_pipe) || !make_pipe(err_pipe) || (options.input && !make_pipe(in_pipe))) {
    ADD_FAILURE() << "cannot make pipes: " << std::strerror(errno);
    for (int* fd : {&in_pipe[0], &in_pipe[1], &out_pipe[0], &out_pipe[1], &err_pipe[0],
                    &err_pipe[1]}) {
      close_fd(*fd);
    }
    return false;
  }
  // A program that ends before it has read its input must not end the test with SIGPIPE.
  signal(SIGPIPE, SIG_IGN);

  const pid_t pid = fork();
  if (pid == 0) {
    setpgid(0, 0);  // its own process group, so that a timeout ends what it started too
    if (gate.reader >= 0) {
      close(gate.writer);  // only the test holds it, or the gate would never open
      char byte;
      while (read(gate.reader, &byte, 1) < 0 && errno == EINTR) {
      }
    }
    const int input = options.input ? in_pipe[0] : open("/dev/null", O_RDONLY);
    const int output = command.output_file.empty()
                           ? out_pipe[1]
                           : open(command.output_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (input < 0 || output < 0 || dup2(input, 0) < 0 || dup2(output, 1) < 0 ||
        dup2(err_pipe[1], 2) < 0 || chdir(command.directory.c_str()) != 0) {
      _exit(126);
    }
    if (options.file_size_limit) {
      const rlimit limit{*options.file_size_limit, *options.file_size_limit};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
      if (command.ignore_file_size_signal) signal(SIGXFSZ, SIG_IGN);
    }
    execve(command.argv[0], command.argv.data(), command.envp.data());
    if (errno == ENOENT) {
      // A launcher given by name only: look it up on PATH.
      execvpe(command.argv[0], command.argv.data(), command.envp.data());
    }
    _exit(127);
  }
  close_fd(out_pipe[1]);
  close_fd(err_pipe[1]);
  close_fd(in_pipe[0]);
  if (pid < 0) {
    ADD_FAILURE() << "cannot start " << command.words[0] << ": " << std::strerror(errno);
    close_fd(out_pipe[0]);
    close_fd(err_pipe[0]);
    close_fd(in_pipe[1]);
    return false;
  }
  child.pid = pid;
  child.result.pid = pid;
  child.out = out_pipe[0];
  child.err = err_pipe[0];
  child.in = in_pipe[1];
  child.pending_input = options.input ? std::string_view(*options.input) : "";
  if (child.in >= 0) {
    fcntl(child.in, F_SETFL, fcntl(child.in, F_GETFL) | O_NONBLOCK);
    if (child.pending_input.empty()) close_fd(child.in);
  }
  return true;
}

void kill_child(Child& child) {
  child.result.timed_out = true;
  kill(-child.pid, SIGKILL);
  kill(child.pid, SIGKILL);
}

// Whether the child still has output to be read (or is still to be waited for).
bool reading(const Child& child) { return child.out >= 0 || child.err >= 0; }

// Feeds the children their input and reads their output until each has ended and closed
// its output (or is killed at its deadline), then reaps them.
void collect(std::vector<Child>& children) {
  std::vector<pollfd> fds;
  std::vector<std::pair<Child*, int*>> owners;
  for (;;) {
    const Clock::time_point now = Clock::now();
    fds.clear();
    owners.clear();
    for (Child& child : children) {
      if (child.pid < 0 || !reading(child)) continue;
      if (!child.ended && now >= child.deadline) {
        kill_child(child);
        close_fd(child.out);
        close_fd(child.err);
        close_fd(child.in);
        continue;
      }
      if (child.drain_until && now >= *child.drain_until) {
        close_fd(child.out);
        close_fd(child.err);
        close_fd(child.in);
        continue;
      }
      for (int* fd : {&child.out, &child.err, &child.in}) {
        if (*fd < 0) continue;
        fds.push_back(pollfd{*fd, static_cast<short>(fd == &child.in ? POLLOUT : POLLIN), 0});
        owners.emplace_back(&child, fd);
      }
    }
    if (fds.empty()) break;
    poll(fds.data(), fds.size(), 50);
    for (std::size_t i = 0; i < fds.size(); ++i) {
      if (fds[i].revents == 0) continue;
      Child& child = *owners[i].first;
      int& fd = *owners[i].second;
      if (&fd == &child.in) {
        const ssize_t written = write(fd, child.pending_input.data(), child.pending_input.size());
        if (written > 0) child.pending_input.remove_prefix(static_cast<std::size_t>(written));
        if (written < 0 && errno != EAGAIN) child.pending_input = {};
        if (child.pending_input.empty()) close_fd(fd);
        continue;
      }
      char buffer[65536];
      const ssize_t got = read(fd, buffer, sizeof buffer);
      std::string& sink = &fd == &child.out ? child.result.out : child.result.err;
      if (got > 0) {
        sink.append(buffer, static_cast<std::size_t>(got));
      } else if (got == 0 || errno != EINTR) {
        close_fd(fd);
      }
    }
    for (Child& child : children) {
      if (child.pid < 0 || child.ended) continue;
      if (waitpid(child.pid, &child.status, WNOHANG) == child.pid) {
        child.ended = true;
        child.drain_until = Clock::now() + std::chrono::seconds(2);
      }
    }
  }
  for (Child& child : children) {
    if (child.pid < 0) continue;
    close_fd(child.in);
    if (!child.ended) {
      if (!child.result.timed_out) {
        // The output ended first; the program gets until the deadline to end as well.
        while (waitpid(child.pid, &child.status, WNOHANG) == 0) {
          if (Clock::now() >= child.deadline) {
            kill_child(child);
            break;
          }
          usleep(10000);
        }
      }
      if (child.result.timed_out) waitpid(child.pid, &child.status, 0);
    }
    if (WIFEXITED(child.status)) child.result.exit_code = WEXITSTATUS(child.status);
    if (WIFSIGNALED(child.status)) child.result.exit_code = 128 + WTERMSIG(child.status);
  }
}

// What every run reports besides its result: a timeout as a test failure, and the program's
// standard error, which shows what went wrong where a launcher (Wine) or the program said
// more than its standard output tells.
void report(std::string_view name, const RunOptions& options, RunResult& result) {
  if (result.timed_out) {
    ADD_FAILURE() << name << " did not end within " << options.timeout.count()
                  << " ms and was killed";
    result.exit_code = -1;
    return;
  }
  if (!result.err.empty()) {
    std::cerr << "[" << name << " exit " << result.exit_code << ", standard error] " << result.err
              << "\n";
  }
}

}  // namespace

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
  // A run whose output goes elsewhere, or is to fail, may rightly leave nothing to read.
  const bool may_be_made_again = !options.output_file && !options.file_size_limit;
  for (int attempt = 1;; ++attempt) {
    Command command = make_command(launcher_.command(installed_program(name), arguments),
                                   launcher_.environment(*this), options, work().string());
    std::vector<Child> children(1);
    if (!start_child(command, options, Gate{}, children[0])) return RunResult{};
    children[0].deadline = Clock::now() + options.timeout;
    std::thread watcher;
    if (options.while_running) watcher = std::thread(options.while_running, children[0].pid);
    collect(children);
    if (watcher.joinable()) watcher.join();
    if (attempt == 1 && may_be_made_again &&
        launcher_.failed_before_the_program(name, arguments, children[0].result)) {
      continue;
    }
    report(name, options, children[0].result);
    return children[0].result;
  }
}

std::vector<RunResult> Installation::run_together(
    std::string_view name, const std::vector<std::vector<std::string>>& argument_lists,
    const RunOptions& options) const {
  const fs::path program = installed_program(name);
  const Environment environment = launcher_.environment(*this);
  std::vector<Command> commands;
  commands.reserve(argument_lists.size());
  for (const auto& arguments : argument_lists) {
    commands.push_back(make_command(launcher_.command(program, arguments), environment, options,
                                    work().string()));
  }
  std::vector<Child> children(argument_lists.size());
  int ends[2] = {-1, -1};
  if (!make_pipe(ends)) {
    ADD_FAILURE() << "cannot make a pipe: " << std::strerror(errno);
    return std::vector<RunResult>(argument_lists.size());
  }
  // The children inherit the gate across the fork (it closes at their exec).
  const Gate gate{ends[0], ends[1]};
  for (std::size_t i = 0; i < commands.size(); ++i) {
    start_child(commands[i], options, gate, children[i]);
  }
  close_fd(ends[0]);
  close_fd(ends[1]);  // opens the gate: every child runs its program now
  const Clock::time_point deadline = Clock::now() + options.timeout;
  for (Child& child : children) child.deadline = deadline;
  collect(children);
  std::vector<RunResult> results;
  results.reserve(children.size());
  for (Child& child : children) {
    report(name, options, child.result);
    results.push_back(std::move(child.result));
  }
  return results;
}

std::string error_document(std::string_view message) {
  return "<Prtg>\n<Error>1</Error>\n<Text>" + std::string(message) + "</Text>\n</Prtg>\n";
}

}  // namespace kolvameno::e2e
