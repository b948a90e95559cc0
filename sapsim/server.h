// The simulator as a server: one listener on loopback per configured system and message
// server, a thread per connection, and a clean stop. Usable inside a test process as well as
// by the program.
//
// Each listener has a thread of its own that does nothing but accept: it takes every
// connection as it arrives and hands it to a waiting thread of the server's pool, which
// serves it from the logon to the logoff. A starting thread never stands between a
// connection and its logon's answer: the pool keeps threads waiting in reserve, and a thread
// of its own starts new ones when the reserve runs low (so the first burst of a run finds
// some threads ready and the next bursts all of them); threads stay until the server stops.
// start() returns once the reserve runs, so not even the first logon waits for a thread.
//
// Its bounds: at most kMaxConnections connections at once, where a newcomer takes the place
// of a connection long idle rather than be turned away (connection_table.h); and large calls
// one at a time (large_calls.h), so that its memory stays that of one large call beside the
// small ones, however many clients send or ask for big tables.
//
//   sapsim::Server server;
//   std::string error;
//   if (!server.start(config, error)) ...;
//   std::uint16_t port = server.port("PRD");
//   ...
//   server.stop();  // also done by the destructor
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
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
#include "sapsim/connection_table.h"
#include "sapsim/large_calls.h"
#include "sapsim/log.h"

namespace sapsim {

// The most connections served at once, over all systems. A connection beyond them takes the
// place of the one that has waited longest for its client, at least kIdleBeforeMakingRoomMs;
// when there is none such, it is closed at once (the client sees its logon fail), so a flood
// cannot exhaust the host. When an accept fails all the same (no file descriptor or memory
// left), the listener rests a moment before it tries again instead of spinning.
inline constexpr std::size_t kMaxConnections = 256;
// A client in the midst of its exchange sends its next frame at once: a connection that has
// waited this long for its client is idle, not at work.
inline constexpr int kIdleBeforeMakingRoomMs = 1000;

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

  // Connections open now (being served or waiting for a thread).
  std::size_t active_connections() const { return connections_.open_connections(); }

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
    std::thread acceptor;
  };
  // A connection accepted and not yet taken by a thread of the pool.
  struct Waiting {
    kolvameno::platform::Socket connection;
    Listener* listener = nullptr;
  };

  void accept_connections(Listener& listener);
  void serve_connections();  // a thread of the pool
  void start_threads();      // the thread that grows the pool
  // Whether the pool should grow: fewer threads waiting than the connections waiting for
  // them and the reserve. Caller holds mutex_.
  bool pool_short() const;
  void serve(Listener& listener, kolvameno::platform::Socket connection);
  // Sets up a listener; false, with `error`, when its port cannot be had.
  bool listen(std::unique_ptr<Listener> listener, std::uint16_t port, std::string& error);

  Log own_log_;
  Log& log_;
  std::vector<std::unique_ptr<Listener>> listeners_;
  // Writing end and waiting end of the stop signal: closing the first wakes every wait on
  // the second, in every thread at once.
  kolvameno::platform::Socket stop_writer_;
  kolvameno::platform::Socket stop_reader_;
  std::mutex mutex_;
  std::condition_variable connection_waiting_;  // for the pool: waiting_ holds one
  std::condition_variable pool_short_;          // for start_threads
  std::deque<Waiting> waiting_;                 // under mutex_
  std::vector<std::thread> pool_;               // under mutex_; joined at the stop
  std::size_t idle_ = 0;                        // threads of the pool not serving; under mutex_
  std::size_t running_ = 0;                     // threads of the pool that run; under mutex_
  bool pool_full_ = false;                      // no more threads to be had; under mutex_
  std::condition_variable pool_grown_;          // for start(): a thread of the pool runs
  std::thread pool_starter_;
  ConnectionTable connections_{kMaxConnections,
                               std::chrono::milliseconds(kIdleBeforeMakingRoomMs)};
  LargeCalls large_calls_;
  bool stopping_ = false;  // under mutex_
  bool started_ = false;
};

// The ready-file's text: one line "SID PORT" per system, then "sapmsSID PORT" per message
// server.
std::string ready_file_text(const Server& server);

}  // namespace sapsim
