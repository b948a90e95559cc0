// The simulator as a server: one listener on loopback per configured system and message
// server, a thread per connection, and a clean stop. Usable inside a test process as well as
// by the program.
//
// Each system has a small pool of threads that take turns at its listener: the thread that
// accepts a connection serves it itself (no hand-over on the way to the logon's answer) and
// another waiting thread takes its place at the listener; a new thread is started only when
// none is waiting. So a check costs no thread start once the pool is warm.
//
//   sapsim::Server server;
//   std::string error;
//   if (!server.start(config, error)) ...;
//   std::uint16_t port = server.port("PRD");
//   ...
//   server.stop();  // also done by the destructor
#pragma once

#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "base/platform/socket.h"
#include "sapsim/config.h"
#include "sapsim/log.h"

namespace sapsim {

// The most connections served at once, over all systems. A connection beyond them is closed
// at once (the client sees its logon fail), so a flood cannot exhaust the host. When an
// accept fails all the same (no file descriptor or memory left), the listener rests a
// moment before it tries again instead of spinning.
inline constexpr std::size_t kMaxConnections = 256;

class Server {
 public:
  explicit Server(Log& log);
  Server();
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Listens for every system of `config` and starts serving. False, with `error`, when a
  // listener cannot be set up (e.g. its port is taken); nothing is left listening then.
  bool start(const Config& config, std::string& error);

  // The port a system listens on, or the message server of system SID under the name
  // "sapmsSID" (the service name SAP gives it); 0 for one not configured.
  std::uint16_t port(std::string_view name) const;

  // Every system with its port, in the order of the configuration, then every message
  // server ("sapmsSID").
  std::vector<std::pair<std::string, std::uint16_t>> ports() const;

  // Connections being served now.
  std::size_t active_connections() const { return active_.load(); }

  // Closes the listeners, ends every connection and waits for all threads. Idempotent.
  void stop();

 private:
  struct Listener {
    std::string name;  // the system ID, or "sapmsSID" for a message server
    SystemConfig system;
    std::optional<MessageServerConfig> message_server;  // set for a message server
    std::atomic<std::size_t> sessions{0};                // connections served now
    kolvameno::platform::Socket socket;
    std::uint16_t port = 0;
    std::mutex turn;  // held by the one thread that waits at the listener
    int idle = 0;     // threads of this listener not serving a connection; under mutex_
    bool accept_failing = false;  // the last accept failed (told once); under turn
  };
  struct Worker {
    std::thread thread;
    bool done = false;  // under mutex_
  };

  void work(Listener& listener, Worker& self);
  void serve(Listener& listener, kolvameno::platform::Socket connection);
  // Sets up a listener; false, with `error`, when its port cannot be had.
  bool listen(std::unique_ptr<Listener> listener, std::uint16_t port, std::string& error);
  // Starts a thread for `listener`; takes mutex_. False when no thread can be had.
  bool add_worker(Listener& listener);
  void reap_finished();  // joins threads that ended; caller holds mutex_

  Log own_log_;
  Log& log_;
  std::vector<std::unique_ptr<Listener>> listeners_;
  // Writing end and waiting end of the stop signal: closing the first wakes every wait on
  // the second, in every thread at once.
  kolvameno::platform::Socket stop_writer_;
  kolvameno::platform::Socket stop_reader_;
  std::mutex mutex_;
  std::list<Worker> workers_;
  std::atomic<std::size_t> active_{0};
  bool stopping_ = false;  // under mutex_
  bool started_ = false;
};

// The ready-file's text: one line "SID PORT" per system, then "sapmsSID PORT" per message
// server.
std::string ready_file_text(const Server& server);

}  // namespace sapsim
