// A scriptable hostile SAP system for the end-to-end fault cases: it speaks the wire
// protocol as sapsim does, except at the one step its script names, where it keeps silent,
// drops the connection, answers garbage, a truncated frame or one past the frame limit, or
// answers only after a delay.
//
//   HostileServer server(HostileServer::Step::Call, HostileServer::Misbehaviour::Drop);
//   ... the sensor logs on to 127.0.0.1:server.port() ...
//
// It serves one connection at a time on a thread of its own, until it is destroyed.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

#include "base/platform/socket.h"

namespace kolvameno::e2e {

class HostileServer {
 public:
  enum class Step { Logon, Call, Logoff };
  enum class Misbehaviour {
    None,       // answers every step as it should
    Silent,     // takes the request and never answers
    Drop,       // closes the connection instead of answering
    Garbage,    // answers bytes that are no frame (an unknown frame type)
    Truncated,  // answers the first bytes of a frame, then closes
    Oversized,  // answers a frame header whose length passes the frame limit
    Slow,       // answers as it should, but only after `delay`
  };

  HostileServer(Step step, Misbehaviour misbehaviour,
                std::chrono::milliseconds delay = std::chrono::milliseconds(0));
  ~HostileServer();
  HostileServer(const HostileServer&) = delete;
  HostileServer& operator=(const HostileServer&) = delete;

  std::uint16_t port() const { return port_; }

 private:
  void serve();
  void session(platform::Socket connection);
  bool misbehave(const platform::Socket& connection, const std::string& answer);

  Step step_;
  Misbehaviour misbehaviour_;
  std::chrono::milliseconds delay_;
  platform::Socket listener_;
  platform::Socket stop_writer_;
  platform::Socket stop_reader_;
  std::uint16_t port_ = 0;
  std::thread thread_;
};

// A port of 127.0.0.1 where nothing listens and that nothing else takes: a connection to it
// is refused for the rest of the test program.
std::uint16_t refused_port();

// A listener on 127.0.0.1 that never accepts, whose backlog is full: a connection to it is
// never made (or made and never served), as with a system that hangs before its accept.
class FullBacklog {
 public:
  FullBacklog();
  ~FullBacklog();
  FullBacklog(const FullBacklog&) = delete;
  FullBacklog& operator=(const FullBacklog&) = delete;
  std::uint16_t port() const { return port_; }

 private:
  int listener_ = -1;
  std::uint16_t port_ = 0;
  int fillers_[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
};

}  // namespace kolvameno::e2e
