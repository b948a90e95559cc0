// logon_burst: how long a logon's answer takes from sapsim when many clients log on at once.
//
//   logon_burst [CLIENTS] [ROUNDS]      (defaults 100 and 20)
//
// Runs sapsim's server in this process with one system without delays and measures the
// logon round trip (connect, logon frame out, answer in) of one client at a time, then of
// CLIENTS clients released together from one gate, ROUNDS times; each client logs off after
// its answer. Prints the median, 90th and 99th percentile and the maximum in microseconds.
// The exit code is 1 when any logon fails.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "rfclib/protocol/frame.h"
#include "rfclib/protocol/messages.h"
#include "sapsim/config.h"
#include "sapsim/server.h"

namespace platform = kolvameno::platform;
namespace protocol = kolvameno::protocol;

namespace {

using Clock = std::chrono::steady_clock;

// One logon and logoff; the logon's round trip in microseconds, or -1 when it failed.
double log_on_and_off(std::uint16_t port) {
  const Clock::time_point start = Clock::now();
  platform::SocketError error;
  platform::Socket socket = platform::connect_tcp("127.0.0.1", port, 5000, error);
  if (!socket.valid()) return -1;
  protocol::Logon logon;
  logon.client = "100";
  logon.user = "MONITOR";
  logon.password = "secret";
  logon.language = "E";
  if (!protocol::send_frame(socket, protocol::FrameType::Logon, protocol::encode(logon), 5000,
                            error)) {
    return -1;
  }
  protocol::FrameReader reader;
  protocol::Frame answer;
  if (reader.read(socket, 5000, answer, error) != protocol::ReadStatus::Ok ||
      answer.type != protocol::FrameType::LogonAccepted) {
    return -1;
  }
  const double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
  if (!protocol::send_frame(socket, protocol::FrameType::Logoff, {}, 5000, error) ||
      reader.read(socket, 5000, answer, error) != protocol::ReadStatus::Ok) {
    return -1;
  }
  return us;
}

void print(const char* what, std::vector<double> us) {
  std::sort(us.begin(), us.end());
  const auto at = [&](double share) {
    const auto index = static_cast<std::size_t>(share * static_cast<double>(us.size()));
    return us[std::min(us.size() - 1, index)];
  };
  std::printf("| %s | %zu | %.0f | %.0f | %.0f | %.0f |\n", what, us.size(), at(0.5), at(0.9),
              at(0.99), us.back());
}

}  // namespace

int main(int argc, char** argv) {
  const int clients = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 20;
  sapsim::ConfigError config_error;
  const auto config = sapsim::parse_config(
      "[system ZER]\nport = 0\nlogon = 100 MONITOR secret\n", config_error);
  sapsim::Server server;
  std::string problem;
  if (!config || !server.start(*config, problem)) {
    std::fprintf(stderr, "logon_burst: sapsim does not start: %s\n", problem.c_str());
    return 2;
  }
  const std::uint16_t port = server.port("ZER");
  int failed = 0;

  std::vector<double> alone;
  for (int i = 0; i < 20 * rounds; ++i) {
    const double us = log_on_and_off(port);
    if (us < 0) ++failed;
    else alone.push_back(us);
  }

  std::vector<double> together;
  for (int round = 0; round < rounds; ++round) {
    std::vector<double> times(static_cast<std::size_t>(clients), -1);
    std::latch gate(clients + 1);
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c) {
      threads.emplace_back([&, c] {
        gate.arrive_and_wait();
        times[static_cast<std::size_t>(c)] = log_on_and_off(port);
      });
    }
    gate.arrive_and_wait();
    for (std::thread& thread : threads) thread.join();
    for (double us : times) {
      if (us < 0) ++failed;
      else together.push_back(us);
    }
  }
  server.stop();

  std::printf("| Logon round trip | Logons | Median µs | p90 µs | p99 µs | Max µs |\n"
              "|---|---:|---:|---:|---:|---:|\n");
  if (!alone.empty()) print("one client at a time", alone);
  const std::string label = std::to_string(clients) + " clients at once";
  if (!together.empty()) print(label.c_str(), together);
  std::printf("\nFailed logons: %d\n", failed);
  return failed == 0 ? 0 : 1;
}
