/*
 * Plays the server side of the wire protocol on a loopback port and spoils the answer at one
 * chosen step, to test how a client copes with faults. The constructor opens a listener and a
 * socket pair, then starts a thread that accepts connections and runs one session after another. A
 * session builds the proper answer to each request and hands it to the misbehaviour when the step
 * matches. Closing one end of the pair tells the thread to stop. Separate helpers provide a port
 * that refuses connections and a listener that accepts none.
 */
#include "e2e/hostile_server.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "rfclib/protocol/frame.h"
#include "rfclib/protocol/messages.h"

namespace kolvameno::e2e {

namespace protocol = kolvameno::protocol;

namespace {

constexpr int kLimitMs = 30000;  // bounds every wait of the server

std::string result_of_success() {
  protocol::Result result;
  result.code = 0;
  result.importing.push_back({"SUBRC", 8, protocol::encode_int(0)});
  return protocol::frame_bytes(protocol::FrameType::Result, protocol::encode(result));
}

bool send_bytes(const platform::Socket& socket, const std::string& bytes) {
  platform::SocketError error;
  return platform::send_all(socket, bytes.data(), bytes.size(), kLimitMs, error);
}

}  // namespace

HostileServer::HostileServer(Step step, Misbehaviour misbehaviour, std::chrono::milliseconds delay)
    : step_(step), misbehaviour_(misbehaviour), delay_(delay) {
  platform::SocketError error;
  listener_ = platform::listen_loopback(0, error);
  if (!listener_.valid() || !platform::socket_pair(stop_writer_, stop_reader_, error)) {
    ADD_FAILURE() << "the hostile server cannot listen: " << error.text;
    return;
  }
  port_ = platform::local_port(listener_);
  // Started last, because serve() uses the listener and the stop socket at once; after a failed
  // setup there is no thread and port() stays 0.
  thread_ = std::thread([this] { serve(); });
}

HostileServer::~HostileServer() {
  stop_writer_.close();  // wakes every wait of the server
  // The thread uses the members, so it must end before they are destroyed.
  if (thread_.joinable()) thread_.join();
}

void HostileServer::serve() {
  // The result is the position of the ready socket: 0 is the listener, while 1, the stop socket,
  // ends the loop.
  while (platform::wait_readable({&listener_, &stop_reader_}, -1) == 0) {
    platform::SocketError error;
    platform::Socket connection = platform::accept_connection(listener_, error);
    if (connection.valid()) session(std::move(connection));
  }
}

// Answers `answer` as the script says; false when the connection is done with.
bool HostileServer::misbehave(const platform::Socket& connection, const std::string& answer) {
  switch (misbehaviour_) {
    case Misbehaviour::None:
      return send_bytes(connection, answer);
    case Misbehaviour::Silent: {
      // Takes whatever comes until the client gives up or the server stops.
      char sink[4096];
      platform::SocketError error;
      while (platform::wait_readable({&connection, &stop_reader_}, kLimitMs) == 0 &&
             platform::receive_some(connection, sink, sizeof sink, error) > 0) {
      }
      return false;
    }
    case Misbehaviour::Drop:
      return false;
    case Misbehaviour::Garbage:
      // The explicit length keeps the leading zero bytes, which would otherwise end the string at
      // once: 4 + 1 + 7 letters = 12.
      send_bytes(connection, std::string("\x00\x00\x00\x04\x63garbage", 12));
      return false;
    case Misbehaviour::Truncated:
      send_bytes(connection, answer.substr(0, answer.size() / 2));
      return false;
    // The type byte is taken from the real answer, so that only the length, 0x500000 = 5242880, is
    // wrong.
    case Misbehaviour::Oversized:
      // A header for 5 MiB, more than a frame may hold, and the start of its payload.
      send_bytes(connection, std::string("\x00\x50\x00\x00", 4) + answer.substr(4, 1) +
                                 std::string(1024, 'x'));
      return false;
    case Misbehaviour::Slow:
      // Waiting on the stop socket instead of sleeping lets the destructor cut the delay short; a
      // wait that runs out goes on to answer.
      if (platform::wait_readable({&stop_reader_}, static_cast<int>(delay_.count())) == 0)
        return false;
      return send_bytes(connection, answer);
  }
  return false;
}

void HostileServer::session(platform::Socket connection) {
  protocol::FrameReader reader;
  protocol::Frame frame;
  platform::SocketError error;
  for (;;) {
    if (reader.read(connection, kLimitMs, frame, error, &stop_reader_) != protocol::ReadStatus::Ok)
      return;
    Step step = Step::Call;
    std::string answer;
    switch (frame.type) {
      case protocol::FrameType::Logon:
        step = Step::Logon;
        answer = protocol::frame_bytes(protocol::FrameType::LogonAccepted,
                                       protocol::encode(protocol::LogonAccepted{"PRD"}));
        break;
      case protocol::FrameType::Call:
        answer = result_of_success();
        break;
      case protocol::FrameType::Logoff:
        step = Step::Logoff;
        answer = protocol::frame_bytes(protocol::FrameType::LogoffDone, "");
        break;
      default:
        return;
    }
    // Every request of the chosen kind is hit, not just the first; only None and Slow can keep the
    // session going afterwards.
    if (step == step_) {
      if (!misbehave(connection, answer)) return;
    } else if (!send_bytes(connection, answer)) {
      return;
    }
    if (step == Step::Logoff) return;
  }
}

std::uint16_t refused_port() {
  // Held for the rest of the test program: a port merely free a moment ago could be taken
  // meanwhile by a simulator that another test starts.
  static std::vector<platform::Socket> held;
  platform::SocketError error;
  held.push_back(platform::reserve_loopback_port(error));
  return platform::local_port(held.back());
}

FullBacklog::FullBacklog() {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  // With port 0 bind picks a free port, and getsockname writes it back into the address that the
  // fillers connect to.
  if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      ::listen(listener_, 0) != 0 ||
      ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ADD_FAILURE() << "cannot set up a listener with a full backlog";
    return;
  }
  port_ = ntohs(address.sin_port);
  // Connections that nobody accepts, until the backlog holds no more.
  for (int& filler : fillers_) {
    // Non-blocking, since a connect to a full backlog would otherwise hang the constructor; the
    // sockets stay open to keep their places.
    filler = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (filler >= 0) ::connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address);
  }
}

FullBacklog::~FullBacklog() {
  for (int filler : fillers_)
    if (filler >= 0) ::close(filler);
  if (listener_ >= 0) ::close(listener_);
}

}  // namespace kolvameno::e2e
