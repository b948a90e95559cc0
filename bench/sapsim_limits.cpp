// sapsim_limits: sapsim at its limits, as a process of its own: its peak memory while many
// clients ask for the largest answers at once, and how soon a logon gets in while idle
// connections fill every place sapsim serves.
//
//   sapsim_limits SAPSIM [CLIENTS]      (default 100)
//
//   1. CLIENTS clients at once each ask for the largest answer a call may have: L_ERRORS with
//      one message in a line of 4 MiB less 64 KiB (a request of some hundred bytes);
//   2. CLIENTS clients at once each send the largest request a frame holds (BT_DATA of nearly
//      4 MiB), which comes back as it went;
//   3. 256 connections that never send a byte, then one logon: how long it takes to be
//      answered (and whether it is), and how many of the idle connections sapsim closed.
//
// For 1 and 2: the wall time, the slowest client, and sapsim's peak resident memory
// (VmHWM) after each, with its resident memory at rest before. Prints Markdown tables. The
// exit code is 1 when a client got no right answer or the logon did not get in, 2 when the
// benchmark could not run. POSIX only.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "rfclib/protocol/frame.h"
#include "rfclib/protocol/messages.h"
#include "sapsim/launch/process.h"

namespace platform = kolvameno::platform;
namespace protocol = kolvameno::protocol;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kLimitMs = 60000;
constexpr std::uint32_t kLargestLine = (4u << 20) - (64u << 10);
constexpr std::size_t kServedAtOnce = 256;  // sapsim's limit (sapsim/server.h)

constexpr const char* kConfig =
    "[system BIG]\nport = 0\nlogon = 100 MONITOR secret\n"
    "[transaction BIG SU01]\nmessage = S 00 344 one\n";

// A field of /proc/PID/status in KiB ("VmHWM", "VmRSS"); -1 when it cannot be read.
long status_kib(pid_t pid, const std::string& field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);) {
    if (line.compare(0, field.size() + 1, field + ":") == 0)
      return std::strtol(line.c_str() + field.size() + 1, nullptr, 10);
  }
  return -1;
}

struct Client {
  platform::Socket socket;
  protocol::FrameReader reader;

  bool exchange(protocol::FrameType type, const std::string& payload, protocol::Frame& answer) {
    platform::SocketError error;
    return protocol::send_frame(socket, type, payload, kLimitMs, error) &&
           reader.read(socket, kLimitMs, answer, error) == protocol::ReadStatus::Ok;
  }
  bool logon() {
    protocol::Logon logon;
    logon.client = "100";
    logon.user = "MONITOR";
    logon.password = "secret";
    logon.language = "E";
    protocol::Frame answer;
    return exchange(protocol::FrameType::Logon, protocol::encode(logon), answer) &&
           answer.type == protocol::FrameType::LogonAccepted;
  }
};

// A client connected to `port`; its socket is invalid when the connect failed.
Client connected(std::uint16_t port) {
  platform::SocketError error;
  return Client{platform::connect_tcp("127.0.0.1", port, kLimitMs, error), {}};
}

protocol::Call large_call(bool large_request) {
  protocol::Call call;
  call.function = "RFC_CALL_TRANSACTION_USING";
  call.exporting.push_back({"TCODE", 0, "SU01"});
  protocol::Table data;
  data.name = "BT_DATA";
  data.line_length = 1000;
  if (large_request) {
    data.line_count = 4000;  // 4,000,000 bytes: within a frame with the rest of the call
    data.lines.assign(std::size_t{data.line_length} * data.line_count, 'D');
  }
  call.tables.push_back(data);
  protocol::Table errors;
  errors.name = "L_ERRORS";
  errors.line_length = large_request ? 625 : kLargestLine;
  errors.elements.push_back({"MSGV1", 0, 100, 0, 0});
  call.tables.push_back(errors);
  return call;
}

// Whether `answer` is the whole success the call asked for.
bool right_answer(const protocol::Frame& answer, bool large_request) {
  protocol::Result result;
  if (answer.type != protocol::FrameType::Result || !protocol::decode(answer.payload, result) ||
      result.code != 0 || result.tables.size() != 2)
    return false;
  return large_request ? result.tables[0].lines.size() == 4000000u
                       : result.tables[1].lines.size() == kLargestLine;
}

int measure_large(const sapsim::Process& sim, int clients, bool large_request) {
  const std::uint16_t port = sim.port("BIG");
  const std::string payload = protocol::encode(large_call(large_request));
  std::vector<Client> all;
  for (int i = 0; i < clients; ++i) {
    all.push_back(connected(port));
    if (!all.back().socket.valid() || !all.back().logon()) {
      std::fprintf(stderr, "sapsim_limits: client %d cannot log on\n", i);
      return 2;
    }
  }
  const long at_rest = status_kib(sim.pid(), "VmRSS");
  std::latch gate(clients + 1);
  std::vector<double> seconds(static_cast<std::size_t>(clients), -1);
  std::vector<std::thread> threads;
  for (int i = 0; i < clients; ++i) {
    threads.emplace_back([&, i] {
      gate.arrive_and_wait();
      const Clock::time_point start = Clock::now();
      protocol::Frame answer;
      if (all[static_cast<std::size_t>(i)].exchange(protocol::FrameType::Call, payload, answer) &&
          right_answer(answer, large_request))
        seconds[static_cast<std::size_t>(i)] =
            std::chrono::duration<double>(Clock::now() - start).count();
    });
  }
  const Clock::time_point start = Clock::now();
  gate.arrive_and_wait();
  for (std::thread& thread : threads) thread.join();
  const double wall = std::chrono::duration<double>(Clock::now() - start).count();
  const int wrong = static_cast<int>(std::count(seconds.begin(), seconds.end(), -1.0));
  std::printf("| %s | %d | %d | %.2f s | %.2f s | %ld MiB | %ld MiB |\n",
              large_request ? "requests of 4,000,000 bytes, echoed" : "answers of 4 MiB - 64 KiB",
              clients, wrong, wall, *std::max_element(seconds.begin(), seconds.end()),
              at_rest / 1024, status_kib(sim.pid(), "VmHWM") / 1024);
  return wrong == 0 ? 0 : 1;
}

int measure_idle_flood(const sapsim::Process& sim) {
  const std::uint16_t port = sim.port("BIG");
  std::vector<Client> idle;
  for (std::size_t i = 0; i < kServedAtOnce; ++i) idle.push_back(connected(port));
  std::this_thread::sleep_for(std::chrono::seconds(2));  // idle long enough to be closed
  const Clock::time_point start = Clock::now();
  Client late = connected(port);
  const bool in = late.socket.valid() && late.logon();
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the one closed for it ends
  int closed = 0;
  for (Client& each : idle) {
    protocol::Frame frame;
    platform::SocketError error;
    if (each.reader.read(each.socket, 0, frame, error) != protocol::ReadStatus::TimedOut) ++closed;
  }
  std::printf("\n| %zu idle connections, then a logon | Answered | After | Idle ones closed |\n"
              "|---|---|---:|---:|\n| | %s | %.1f ms | %d |\n",
              kServedAtOnce, in ? "accepted" : "not at all", ms, closed);
  return in ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: sapsim_limits SAPSIM [CLIENTS]\n");
    return 2;
  }
  const int clients = argc > 2 ? std::max(1, std::atoi(argv[2])) : 100;
  try {
    int status = 0;
    std::printf("| %d clients at once ask for | Clients | Wrong | Wall | Slowest | RSS at rest "
                "| Peak RSS |\n|---|---:|---:|---:|---:|---:|---:|\n", clients);
    for (const bool large_request : {false, true}) {
      sapsim::Process sim(argv[1], kConfig);
      status = std::max(status, measure_large(sim, clients, large_request));
    }
    sapsim::Process sim(argv[1], kConfig);
    status = std::max(status, measure_idle_flood(sim));
    return status;
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "sapsim_limits: %s\n", failure.what());
    return 2;
  }
}
