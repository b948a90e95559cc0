// What both platforms share of the sockets of socket.h; the system calls that differ are in
// socket_posix.cpp and socket_win32.cpp (socket_native.h).
#include "base/platform/socket.h"

#include <cerrno>
#include <chrono>
#include <utility>

#include "base/platform/socket_native.h"

namespace kolvameno::platform {

namespace socket_native {

// Rounds up, so 0.2 ms left gives 1 and not an early 0; a deadline 3 ms past counts as negative
// and is returned as 0.
int remaining_ms(Clock::time_point deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

void fail(SocketError& error, int code) {
  error.code = code;
  // kTimedOut is this layer's own value, not a system code, so its text is given here instead of
  // asked of the system.
  error.text = code == kTimedOut ? "timed out" : error_text(code);
}

}  // namespace socket_native

using namespace socket_native;

namespace {

void set_no_delay(NativeSocket s) {
  int on = 1;
  setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
}

}  // namespace

Socket& Socket::operator=(Socket&& other) noexcept {
  if (this != &other) {
    // The socket held so far is closed before the new one is taken over. Without the test above, a
    // move onto itself would close the very socket it should keep.
    close();
    native_ = other.release();
  }
  return *this;
}

Socket::Native Socket::release() {
  const Native native = native_;
  // From here on the caller owns the socket: this object's destructor finds kInvalid and closes
  // nothing.
  native_ = kInvalid;
  return native;
}

void Socket::close() {
  if (native_ != kInvalid) close_native(native_);
  // Makes a second close(), or the destructor after an explicit one, do nothing; the system may
  // have given the same number to another socket by then.
  native_ = kInvalid;
}

Socket connect_tcp(const std::string& host, std::uint16_t port, int timeout_ms,
                   SocketError& error) {
  start_sockets();
  // Taken before the lookup, so the time that takes is deducted: of 5000 ms, a lookup of 1200 ms
  // leaves 3800 ms for all the addresses together.
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  const int resolved = getaddrinfo(host.c_str(), service.c_str(), &hints, &found);
  if (resolved != 0 || found == nullptr) {
    const SocketError why = resolve_failure(resolved);
    error.code = why.code;
    // The system's words alone ("Name or service not known"): the caller names the host,
    // and puts it after the reason.
    error.text = why.text;
    if (found != nullptr) freeaddrinfo(found);
    return Socket();
  }
  // Each address of the host in turn, all within the one time limit.
  int code = ECONNREFUSED;
  Socket connected;
  for (addrinfo* address = found; address != nullptr && !connected.valid();
       address = address->ai_next) {
    const NativeSocket s = new_socket(address->ai_family);
    // Owns `s` from here on, so each `continue` or `break` below closes the failed attempt's
    // socket.
    Socket candidate(from_native(s));
    if (!candidate.valid() || !set_blocking(s, false)) {
      code = last_error_code();
      continue;
    }
    int result = ::connect(s, address->ai_addr, static_cast<int>(address->ai_addrlen));
    if (result != 0) {
      const int started = last_error_code();
      if (!connect_under_way(started)) {
        code = started;
        continue;
      }
      const int waited = wait_connected(s, remaining_ms(deadline), code);
      if (waited == 0) {
        code = kTimedOut;
        // The deadline is common to all addresses, so none is left any time once it has passed.
        break;
      }
      if (waited < 0) continue;
    }
    // Non-blocking mode served only to bound the connect; callers get a blocking socket.
    if (!set_blocking(s, true)) {
      code = last_error_code();
      continue;
    }
    set_no_delay(s);
    // Makes `connected` valid, which ends the loop.
    connected = std::move(candidate);
  }
  freeaddrinfo(found);
  // With several addresses, `code` tells of the last one tried.
  if (!connected.valid()) fail(error, code);
  return connected;
}

namespace {

// A socket bound to 127.0.0.1 at `port`, listening when `listens`.
Socket bound_loopback(std::uint16_t port, bool listens, SocketError& error) {
  start_sockets();
  Socket bound(from_native(new_socket(AF_INET)));
  if (!bound.valid()) {
    fail(error, last_error_code());
    return bound;
  }
  const NativeSocket s = to_native(bound.native());
  // Only for a listener: a merely reserved port must not be shared with another socket.
  if (listens) allow_address_reuse(s);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      (listens && ::listen(s, SOMAXCONN) != 0)) {
    // The error code is read before close(), whose own system call could replace it.
    fail(error, last_error_code());
    bound.close();
  }
  return bound;
}

}  // namespace

Socket listen_loopback(std::uint16_t port, SocketError& error) {
  return bound_loopback(port, true, error);
}

Socket reserve_loopback_port(SocketError& error) { return bound_loopback(0, false, error); }

// Also tells which port the system chose after a bind to port 0. The port is stored in network
// byte order, hence ntohs().
std::uint16_t local_port(const Socket& socket) {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  if (getsockname(to_native(socket.native()), reinterpret_cast<sockaddr*>(&address), &length) !=
      0)
    return 0;
  if (address.ss_family == AF_INET)
    return ntohs(reinterpret_cast<const sockaddr_in*>(&address)->sin_port);
  if (address.ss_family == AF_INET6)
    return ntohs(reinterpret_cast<const sockaddr_in6*>(&address)->sin6_port);
  return 0;
}

Socket accept_connection(const Socket& listener, SocketError& error) {
  const NativeSocket s = accept_uninherited(to_native(listener.native()));
  // Both forms of failure are tested, the raw -1 of the system call and the converted kInvalid,
  // before `s` is used.
  if (s == static_cast<NativeSocket>(-1) || from_native(s) == Socket::kInvalid) {
    fail(error, last_error_code());
    return Socket();
  }
  set_no_delay(s);
  return Socket(from_native(s));
}

std::string peer_text(const Socket& socket) {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  if (getpeername(to_native(socket.native()), reinterpret_cast<sockaddr*>(&address), &length) != 0)
    return {};
  char host[NI_MAXHOST] = {};
  char service[NI_MAXSERV] = {};
  if (getnameinfo(reinterpret_cast<const sockaddr*>(&address), length, host, sizeof host, service,
                  sizeof service, NI_NUMERICHOST | NI_NUMERICSERV) != 0)
    return {};
  std::string text;
  // An IPv6 address contains colons itself; the brackets set the port apart, as in "[::1]:3300".
  if (address.ss_family == AF_INET6) {
    text.push_back('[');
    text.append(host);
    text.push_back(']');
  } else {
    text.append(host);
  }
  text.push_back(':');
  text.append(service);
  return text;
}

}  // namespace kolvameno::platform
