/*
 * Runs a program as a child process with a fresh temporary directory for its configuration,
 * ready-file and output. The constructor writes the configuration, spawns the child and polls for
 * the ready-file, from which it fills the port map. stop() ends and reaps the child, and the
 * destructor removes the directory after that. A pid_ of -1 means there is no child to signal or
 * reap, which is what makes a second stop() harmless.
 */
#include "sapsim/launch/process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <thread>

extern char** environ;

namespace sapsim {

namespace {

using Clock = std::chrono::steady_clock;

std::filesystem::path make_directory() {
  std::string pattern = (std::filesystem::temp_directory_path() / "sapsim-XXXXXX").string();
  // mkdtemp replaces the six X in place, so the pattern holds the real name afterwards.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot create a temp directory");
  return pattern;
}

std::string read_file(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// Waits for the child, polling its state every few milliseconds, at most `limit`.
bool reap(pid_t pid, std::chrono::milliseconds limit, int& status) {
  const auto deadline = Clock::now() + limit;
  for (;;) {
    const pid_t done = waitpid(pid, &status, WNOHANG);
    // Zero means the child still runs; an error from waitpid ends the wait as false, just as the
    // deadline does.
    if (done == pid || done < 0) return done == pid;
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace

Process::Process(const std::filesystem::path& program, std::string_view config_text,
                 std::chrono::milliseconds ready_limit, std::vector<std::string> extra_arguments)
    : directory_(make_directory()) {
  const auto config = directory_ / "systems.sapsim";
  const auto ready = directory_ / "ready";
  // The unnamed stream closes at the end of this statement, so the file is written out before the
  // child starts.
  std::ofstream(config, std::ios::binary) << config_text;

  std::vector<std::string> arguments = {program.string(), "--config", config.string(),
                                        "--ready-file", ready.string()};
  arguments.insert(arguments.end(), extra_arguments.begin(), extra_arguments.end());
  // These pointers lead into the strings of `arguments`, which must stay unchanged until
  // posix_spawn has returned.
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const std::string output_path = (directory_ / "output").string();
  posix_spawn_file_actions_addopen(&actions, 1, output_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  // Both streams share one open file and so one offset; neither overwrites what the other wrote.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  const int spawned = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    pid_ = -1;
    // No destructor runs when a constructor throws, so the directory is removed here, and again on
    // the failure path below.
    std::filesystem::remove_all(directory_);
    throw std::runtime_error("cannot start " + program.string());
  }

  // The ready-file appears whole (sapsim renames it into place) once every system listens.
  const auto deadline = Clock::now() + ready_limit;
  for (;;) {
    std::error_code missing;
    if (std::filesystem::exists(ready, missing)) break;
    int status = 0;
    const bool ended = waitpid(pid_, &status, WNOHANG) == pid_;
    if (ended || Clock::now() >= deadline) {
      // The child is reaped already and its pid may be reused, so stop() must not signal it.
      if (ended) pid_ = -1;
      // The output is read now because the directory that holds it is removed before the throw.
      const std::string why = (ended ? "sapsim ended before it was ready: "
                                     : "sapsim was not ready in time: ") + output();
      stop();
      std::filesystem::remove_all(directory_);
      throw std::runtime_error(why);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  std::istringstream lines(read_file(ready));
  std::string id;
  unsigned port = 0;
  while (lines >> id >> port) ports_[id] = static_cast<std::uint16_t>(port);
}

Process::~Process() {
  stop();
  std::error_code ignored;
  std::filesystem::remove_all(directory_, ignored);
}

std::uint16_t Process::port(const std::string& system_id) const {
  const auto found = ports_.find(system_id);
  if (found == ports_.end()) throw std::out_of_range("sapsim plays no system " + system_id);
  return found->second;
}

int Process::stop(std::chrono::milliseconds limit) {
  if (pid_ < 0) return -1;
  kill(pid_, SIGTERM);
  int status = 0;
  if (!reap(pid_, limit, status)) {
    kill(pid_, SIGKILL);
    waitpid(pid_, &status, 0);
  }
  pid_ = -1;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // The shell's convention: a child ended by SIGKILL (9) gives 137.
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

std::string Process::output() const { return read_file(directory_ / "output"); }

}  // namespace sapsim
