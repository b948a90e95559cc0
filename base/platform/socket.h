// TCP sockets: what the RFC library and the simulated SAP system need of them.
//
// One interface over POSIX sockets and Winsock (started once, on first use). Sockets are
// blocking; every wait that could last is bounded by a timeout given by the caller, and a
// wait can watch several sockets at once, so a server thread can also watch a stop socket.
// Sending never raises SIGPIPE: a peer that went away is an error value like any other.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

namespace kolvameno::platform {

// What the operating system said about a failed socket operation.
struct SocketError {
  int code = 0;      // errno or the Winsock error code
  std::string text;  // the system's own words for it
};

class Socket {
 public:
  using Native = std::intptr_t;  // a file descriptor or a Winsock SOCKET
  static constexpr Native kInvalid = -1;

  Socket() = default;
  explicit Socket(Native native) : native_(native) {}
  ~Socket() { close(); }
  Socket(Socket&& other) noexcept : native_(other.release()) {}
  Socket& operator=(Socket&& other) noexcept;
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;

  bool valid() const { return native_ != kInvalid; }
  Native native() const { return native_; }
  Native release();
  void close();

 private:
  Native native_ = kInvalid;
};

// Connects to `host`:`port` (a name or an address, IPv4 or IPv6), trying each address of the
// host in turn until `timeout_ms` has passed in all. The connection has Nagle's delay off
// (every frame leaves at once). An invalid socket and `error` on failure; a connection that
// is not made in time fails with the code kTimedOut.
Socket connect_tcp(const std::string& host, std::uint16_t port, int timeout_ms,
                   SocketError& error);

// The error code connect_tcp() reports when its time ran out.
inline constexpr int kTimedOut = -1;

// A listening socket on 127.0.0.1 at `port` (0: a free port the system chooses).
Socket listen_loopback(std::uint16_t port, SocketError& error);

// A socket bound to a free port of 127.0.0.1 that does not listen: while it is held, a
// connection to its port is refused, and no other socket can take the port. (A port that was
// merely free a moment ago may have been taken since by whatever else runs.)
Socket reserve_loopback_port(SocketError& error);

// The local port a socket is bound to; 0 when it cannot be told.
std::uint16_t local_port(const Socket& socket);

// Takes the next connection from a listener (blocks; wait for it first). The connection has
// Nagle's delay off.
Socket accept_connection(const Socket& listener, SocketError& error);

// Two connected sockets of this process: writing to or closing one makes the other readable.
// A server uses such a pair to wake the threads that wait on its sockets.
bool socket_pair(Socket& first, Socket& second, SocketError& error);

// Sends every byte (blocking). A send that cannot go on for `timeout_ms` (a peer that no
// longer reads) fails with kTimedOut.
bool send_all(const Socket& socket, const void* bytes, std::size_t size, int timeout_ms,
              SocketError& error);

// Receives what has arrived, up to `capacity` bytes (blocks until something arrives; wait
// for it first). The number of bytes, 0 when the peer closed the connection, -1 on an error.
long receive_some(const Socket& socket, void* buffer, std::size_t capacity, SocketError& error);

// Waits until one of `sockets` is readable (data, a closed connection, a pending connection
// on a listener, or an error). The index of the first readable socket; -1 when `timeout_ms`
// (negative: no limit) passed first; -2 when the wait itself failed.
int wait_readable(std::initializer_list<const Socket*> sockets, int timeout_ms);

// Ends both directions of a connection without closing the socket.
void shutdown_both(const Socket& socket);

// The numeric address and port of the peer ("127.0.0.1:3300"); empty when unknown.
std::string peer_text(const Socket& socket);

}  // namespace kolvameno::platform
