// A simulated system's session against a hostile client: the input is what the client sends
// (then it stops sending), the session answers as it would, and what it answers is read to
// the end. No input may crash it, make it allocate past a frame (run with -malloc_limit_mb),
// hang it, or make it send a frame the client would have to take for malformed.
#include <sys/socket.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "base/platform/socket.h"
#include "rfclib/protocol/frame.h"
#include "sapsim/config.h"
#include "sapsim/log.h"
#include "sapsim/session.h"

namespace platform = kolvameno::platform;
namespace protocol = kolvameno::protocol;

namespace {

// Every kind of answer, without delays: success with messages for L_ERRORS, each failure,
// a dropped and a silent call.
constexpr const char* kSystem = R"(
[system PRD]
logon = 100 MONITOR Secret-1
logon = 200 * x
[transaction PRD SU01]
subrc = 4
message = S 00 344 SAPMSYST | 0020
message = E AB 7 v1 | v2 | v3 | v4
[transaction PRD FAIL]
outcome = failure lock table full
[transaction PRD EXC]
outcome = exception CALL_TRANSACTION_DENIED
[transaction PRD SYS]
outcome = system-exception dump
[transaction PRD RC]
outcome = return-code 7
[transaction PRD DROP]
outcome = drop
[transaction PRD MUTE]
outcome = silent
)";

const sapsim::SystemConfig& system_config() {
  static const sapsim::SystemConfig system = [] {
    sapsim::ConfigError error;
    const auto config = sapsim::parse_config(kSystem, error);
    if (!config) __builtin_trap();
    return config->systems.front();
  }();
  return system;
}

// Serves each session handed to it on a thread of its own that lives as long as the
// process (a thread per input would cost more than the session).
class SessionThread {
 public:
  SessionThread() { std::thread([this] { run(); }).detach(); }

  void serve(platform::Socket connection, const platform::Socket& wake) {
    std::lock_guard<std::mutex> lock(mutex_);
    connection_ = std::move(connection);
    wake_ = &wake;
    pending_ = true;
    changed_.notify_all();
  }
  void wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return !pending_; });
  }

 private:
  void run() {
    sapsim::Log log;
    for (;;) {
      platform::Socket connection;
      const platform::Socket* wake = nullptr;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return pending_; });
        connection = std::move(connection_);
        wake = wake_;
      }
      sapsim::serve_session(std::move(connection), system_config(), *wake, log);
      std::lock_guard<std::mutex> lock(mutex_);
      pending_ = false;
      changed_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  platform::Socket connection_;
  const platform::Socket* wake_ = nullptr;
  bool pending_ = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  platform::Socket client;
  platform::Socket server;
  platform::Socket wake_writer;
  platform::Socket wake;
  platform::SocketError error;
  if (!platform::socket_pair(client, server, error) ||
      !platform::socket_pair(wake_writer, wake, error))
    __builtin_trap();
  static SessionThread* const session = new SessionThread;  // never ended
  session->serve(std::move(server), wake);

  // The client's bytes, then the end of its sending; what the system answers is taken (a
  // reader that fell behind would make the system wait) and must be well-formed frames.
  if (!platform::send_all(client, data, size, 10000, error)) __builtin_trap();
  ::shutdown(static_cast<int>(client.native()), SHUT_WR);
  protocol::FrameReader reader;
  protocol::Frame frame;
  for (;;) {
    const protocol::ReadStatus status = reader.read(client, 10000, frame, error);
    if (status == protocol::ReadStatus::Ok) continue;
    if (status == protocol::ReadStatus::Malformed || status == protocol::ReadStatus::TimedOut)
      __builtin_trap();
    break;  // closed by the system (or the connection failed once it closed)
  }
  session->wait();
  return 0;
}
