// sapsim: plays one or more SAP systems on loopback for the sensor and its tests.
//
//   sapsim --config FILE [--ready-file FILE] [--verbose]
//   sapsim --help | help | --version
//
// Once every system listens, it tells on standard output where each one does.
//
// Exit codes: 0 stopped by SIGTERM/SIGINT (Windows: Ctrl+C, Ctrl+Break, closing the console);
// 1 the systems could not be set up (a port taken, the ready-file not writable); 2 a wrong
// command line or configuration.
#include <cstdio>
#include <string>
#include <string_view>

#include "base/platform/atomic_file.h"
#include "base/platform/memory.h"
#include "base/platform/regular_file.h"
#include "base/platform/stop_signal.h"
#include "base/version.h"
#include "sapsim/config.h"
#include "sapsim/log.h"
#include "sapsim/server.h"

namespace {

constexpr const char* kUsage =
    "usage: sapsim --config FILE [--ready-file FILE] [--verbose]\n"
    "       sapsim --help | help | --version\n"
    "\n"
    "Plays the SAP systems of FILE on 127.0.0.1 until Ctrl+C (SIGINT) or SIGTERM. Once\n"
    "every system listens, standard output tells where: \"sapsim: PRD listens on\n"
    "127.0.0.1:3300\" for each system, then \"sapsim: ready\".\n"
    "  --config FILE      the systems, their logons, delays and transaction outcomes\n"
    "  --ready-file FILE  written once every system listens: one line \"SID PORT\" each\n"
    "  --verbose          diagnostics on standard error\n"
    "  --help, help       this text\n"
    "  --version          the version\n";

int usage_error(const std::string& problem) {
  std::fprintf(stderr, "sapsim: %s\n%s", problem.c_str(), kUsage);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string config_path;
  std::string ready_path;
  bool verbose = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--help" || argument == "-h" || argument == "help") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (argument == "--version") {
      std::printf("sapsim %s\nThe simulated SAP systems of the Kolvameno sensor.\n",
                  kolvameno::kVersion);
      return 0;
    }
    if (argument == "--verbose") {
      verbose = true;
    } else if (argument == "--config" || argument == "--ready-file") {
      if (i + 1 >= argc) return usage_error(std::string(argument) + " needs a file name");
      (argument == "--config" ? config_path : ready_path) = argv[++i];
    } else {
      return usage_error("unknown argument " + std::string(argument));
    }
  }
  if (config_path.empty()) return usage_error("--config FILE is required");

  const kolvameno::platform::FileContent file =
      kolvameno::platform::read_regular_file(config_path, sapsim::kConfigFileLimit);
  if (!file.bytes) {
    std::fprintf(stderr, "sapsim: %s %s\n", config_path.c_str(), file.reason.c_str());
    return 2;
  }
  sapsim::ConfigError config_error;
  const auto config = sapsim::parse_config(*file.bytes, config_error);
  if (!config) {
    if (config_error.line > 0)
      std::fprintf(stderr, "sapsim: %s:%d: %s\n", config_path.c_str(), config_error.line,
                   config_error.message.c_str());
    else
      std::fprintf(stderr, "sapsim: %s: %s\n", config_path.c_str(), config_error.message.c_str());
    return 2;
  }

  // Before any thread starts, so that only the wait below takes the stop request.
  kolvameno::platform::catch_stop_requests();
  // Large calls take turns (sapsim/large_calls.h); their memory must go with the turn.
  kolvameno::platform::return_large_blocks_at_once();
  sapsim::Log log(verbose);
  sapsim::Server server(log);
  std::string error;
  if (!server.start(*config, error)) {
    std::fprintf(stderr, "sapsim: %s\n", error.c_str());
    return 1;
  }
  if (!ready_path.empty() &&
      !kolvameno::platform::write_file_atomically(ready_path, sapsim::ready_file_text(server),
                                                  error)) {
    std::fprintf(stderr, "sapsim: %s\n", error.c_str());
    server.stop();
    return 1;
  }
  // Where to point a profile: a system on port 0 gets a free port, known only now.
  for (const auto& [id, port] : server.ports()) {
    std::printf("sapsim: %s listens on 127.0.0.1:%u\n", id.c_str(), static_cast<unsigned>(port));
  }
  std::printf("sapsim: ready\n");
  std::fflush(stdout);
  const int signal_number = kolvameno::platform::wait_for_stop_request();
  log.line("stop request " + std::to_string(signal_number) + ", stopping");
  server.stop();
  log.line("stopped");
  return 0;
}
