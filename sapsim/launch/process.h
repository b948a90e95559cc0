// sapsim as a process of its own, for the end-to-end tests and the benchmarks: started with a
// configuration, waited for until every system listens, stopped at the end.
//
//   sapsim::Process sim(build / "sapsim", R"(
//     [system PRD]
//     logon = 100 MONITOR secret
//   )");
//   std::uint16_t port = sim.port("PRD");
//   ...  // talk to 127.0.0.1:port
//   // the destructor stops sapsim with SIGTERM and reaps it
//
// The configuration goes into a directory of its own (removed at the end), with sapsim's
// ready-file and its output; systems with port 0 get free ports, read from the ready-file.
// POSIX only.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace sapsim {

class Process {
 public:
  // Starts the sapsim program `program` with `config_text` and waits until every system
  // listens (at most `ready_limit`). Throws std::runtime_error, with sapsim's standard error,
  // when it does not come up in time or ends first. `extra_arguments` are added to the
  // command line (e.g. "--verbose").
  Process(const std::filesystem::path& program, std::string_view config_text,
          std::chrono::milliseconds ready_limit = std::chrono::seconds(10),
          std::vector<std::string> extra_arguments = {});
  ~Process();  // stop(), then the directory is removed
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  // The port of a system by its ID; throws std::out_of_range for an unknown ID.
  std::uint16_t port(const std::string& system_id) const;
  const std::map<std::string, std::uint16_t>& ports() const { return ports_; }

  // Sends SIGTERM and reaps the process, waiting at most `limit` before it is killed
  // (SIGKILL). Returns the exit code, or 128 + signal when a signal ended it; -1 when it was
  // already stopped. Idempotent.
  int stop(std::chrono::milliseconds limit = std::chrono::seconds(5));

  pid_t pid() const { return pid_; }
  const std::filesystem::path& directory() const { return directory_; }
  // What sapsim wrote to standard error (and standard output) so far.
  std::string output() const;

 private:
  std::filesystem::path directory_;
  pid_t pid_ = -1;
  std::map<std::string, std::uint16_t> ports_;
};

}  // namespace sapsim
