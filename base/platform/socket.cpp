#include "base/platform/socket.h"

#include <chrono>
#include <cstring>
#include <vector>

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#else
#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace kolvameno::platform {

namespace {

using Clock = std::chrono::steady_clock;

// Milliseconds left until `deadline` (never negative), rounded up: a wait is never cut short
// (a simulated 50 ms delay must not end after 49.6 ms).
int remaining_ms(Clock::time_point deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

#ifdef _WIN32

using NativeSocket = SOCKET;
constexpr int kWouldBlock = WSAEWOULDBLOCK;

// Winsock is started once per process and stays up until the process ends.
void start_sockets() {
  static const bool started = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  (void)started;
}

int last_error_code() { return WSAGetLastError(); }

std::string error_text(int code) {
  char buffer[256] = {};
  const DWORD length =
      FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                     static_cast<DWORD>(code), 0, buffer, sizeof buffer, nullptr);
  std::string text(buffer, length);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == '.' ||
                           text.back() == ' '))
    text.pop_back();
  if (text.empty()) text = "socket error " + std::to_string(code);
  return text;
}

NativeSocket to_native(Socket::Native s) { return static_cast<NativeSocket>(s); }
Socket::Native from_native(NativeSocket s) {
  return s == INVALID_SOCKET ? Socket::kInvalid : static_cast<Socket::Native>(s);
}

void close_native(Socket::Native s) { closesocket(to_native(s)); }

NativeSocket new_socket(int family) {
#ifndef WSA_FLAG_NO_HANDLE_INHERIT
#define WSA_FLAG_NO_HANDLE_INHERIT 0x80
#endif
  // Not inherited, so that a program this process starts cannot keep a connection open.
  return WSASocketW(family, SOCK_STREAM, IPPROTO_TCP, nullptr, 0,
                    WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
}

bool set_blocking(NativeSocket s, bool blocking) {
  u_long non_blocking = blocking ? 0 : 1;
  return ioctlsocket(s, FIONBIO, &non_blocking) == 0;
}

// Waits for a connection under way to be made or refused; 1 made, 0 timed out, -1 failed.
int wait_connected(NativeSocket s, int timeout_ms, int& code) {
  fd_set writable;
  fd_set failed;
  FD_ZERO(&writable);
  FD_ZERO(&failed);
  FD_SET(s, &writable);
  FD_SET(s, &failed);
  timeval limit{timeout_ms / 1000, (timeout_ms % 1000) * 1000};
  const int ready = select(0, nullptr, &writable, &failed, &limit);
  if (ready == 0) return 0;
  if (ready < 0) {
    code = last_error_code();
    return -1;
  }
  int so_error = 0;
  int length = sizeof so_error;
  getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&so_error), &length);
  if (FD_ISSET(s, &failed) || so_error != 0) {
    code = so_error != 0 ? so_error : WSAECONNREFUSED;
    return -1;
  }
  return 1;
}

#else

using NativeSocket = int;
constexpr int kWouldBlock = EWOULDBLOCK;

void start_sockets() {}

int last_error_code() { return errno; }

std::string error_text(int code) { return std::strerror(code); }

NativeSocket to_native(Socket::Native s) { return static_cast<NativeSocket>(s); }
Socket::Native from_native(NativeSocket s) { return s < 0 ? Socket::kInvalid : s; }

void close_native(Socket::Native s) { ::close(to_native(s)); }

NativeSocket new_socket(int family) {
  // Close-on-exec, so that a program this process starts cannot keep a connection open.
  return ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
}

bool set_blocking(NativeSocket s, bool blocking) {
  const int flags = fcntl(s, F_GETFL, 0);
  if (flags < 0) return false;
  return fcntl(s, F_SETFL, blocking ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK)) == 0;
}

int wait_connected(NativeSocket s, int timeout_ms, int& code) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    pollfd entry{s, POLLOUT, 0};
    const int ready = ::poll(&entry, 1, remaining_ms(deadline));
    if (ready == 0) return 0;
    if (ready < 0) {
      if (errno == EINTR) continue;
      code = errno;
      return -1;
    }
    int so_error = 0;
    socklen_t length = sizeof so_error;
    if (getsockopt(s, SOL_SOCKET, SO_ERROR, &so_error, &length) != 0) so_error = errno;
    if (so_error != 0) {
      code = so_error;
      return -1;
    }
    return 1;
  }
}

#endif

void fail(SocketError& error, int code) {
  error.code = code;
  error.text = code == kTimedOut ? "timed out" : error_text(code);
}

void set_no_delay(NativeSocket s) {
  int on = 1;
  setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
}

}  // namespace

Socket& Socket::operator=(Socket&& other) noexcept {
  if (this != &other) {
    close();
    native_ = other.release();
  }
  return *this;
}

Socket::Native Socket::release() {
  const Native native = native_;
  native_ = kInvalid;
  return native;
}

void Socket::close() {
  if (native_ != kInvalid) close_native(native_);
  native_ = kInvalid;
}

Socket connect_tcp(const std::string& host, std::uint16_t port, int timeout_ms,
                   SocketError& error) {
  start_sockets();
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  const int resolved = getaddrinfo(host.c_str(), service.c_str(), &hints, &found);
  if (resolved != 0 || found == nullptr) {
#ifdef _WIN32
    error.code = last_error_code();
    error.text = "host " + host + " not found: " + error_text(error.code);
#else
    error.code = resolved == EAI_SYSTEM ? errno : resolved;
    error.text = "host " + host + " not found: " +
                 (resolved == EAI_SYSTEM ? error_text(errno) : std::string(gai_strerror(resolved)));
#endif
    if (found != nullptr) freeaddrinfo(found);
    return Socket();
  }
  // Each address of the host in turn, all within the one time limit.
  int code = ECONNREFUSED;
  Socket connected;
  for (addrinfo* address = found; address != nullptr && !connected.valid();
       address = address->ai_next) {
    const NativeSocket s = new_socket(address->ai_family);
    Socket candidate(from_native(s));
    if (!candidate.valid() || !set_blocking(s, false)) {
      code = last_error_code();
      continue;
    }
    int result = ::connect(s, address->ai_addr, static_cast<int>(address->ai_addrlen));
    if (result != 0) {
      const int started = last_error_code();
#ifdef _WIN32
      const bool under_way = started == WSAEWOULDBLOCK;
#else
      const bool under_way = started == EINPROGRESS || started == EINTR;
#endif
      if (!under_way) {
        code = started;
        continue;
      }
      const int waited = wait_connected(s, remaining_ms(deadline), code);
      if (waited == 0) {
        code = kTimedOut;
        break;
      }
      if (waited < 0) continue;
    }
    if (!set_blocking(s, true)) {
      code = last_error_code();
      continue;
    }
    set_no_delay(s);
    connected = std::move(candidate);
  }
  freeaddrinfo(found);
  if (!connected.valid()) fail(error, code);
  return connected;
}

Socket listen_loopback(std::uint16_t port, SocketError& error) {
  start_sockets();
  Socket listener(from_native(new_socket(AF_INET)));
  if (!listener.valid()) {
    fail(error, last_error_code());
    return listener;
  }
  const NativeSocket s = to_native(listener.native());
#ifndef _WIN32
  // A restarted simulator can take its fixed port again at once (on Windows the same option
  // would let two servers share a port, so it is left off there).
  int on = 1;
  setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
#endif
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(s, SOMAXCONN) != 0) {
    fail(error, last_error_code());
    listener.close();
  }
  return listener;
}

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
  for (;;) {
#ifdef _WIN32
    const NativeSocket s = ::accept(to_native(listener.native()), nullptr, nullptr);
    if (s != INVALID_SOCKET) SetHandleInformation(reinterpret_cast<HANDLE>(s), HANDLE_FLAG_INHERIT, 0);
#else
    const NativeSocket s = ::accept4(to_native(listener.native()), nullptr, nullptr, SOCK_CLOEXEC);
#endif
    if (s == static_cast<NativeSocket>(-1) || from_native(s) == Socket::kInvalid) {
      const int code = last_error_code();
#ifndef _WIN32
      if (code == EINTR) continue;
#endif
      fail(error, code);
      return Socket();
    }
    set_no_delay(s);
    return Socket(from_native(s));
  }
}

bool socket_pair(Socket& first, Socket& second, SocketError& error) {
  start_sockets();
#ifdef _WIN32
  // Winsock has no socketpair(): a loopback connection to a listener of our own does it.
  Socket listener = listen_loopback(0, error);
  if (!listener.valid()) return false;
  Socket a = connect_tcp("127.0.0.1", local_port(listener), 5000, error);
  if (!a.valid()) return false;
  Socket b = accept_connection(listener, error);
  if (!b.valid()) return false;
  first = std::move(a);
  second = std::move(b);
  return true;
#else
  int ends[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
    fail(error, errno);
    return false;
  }
  first = Socket(ends[0]);
  second = Socket(ends[1]);
  return true;
#endif
}

bool send_all(const Socket& socket, const void* bytes, std::size_t size, int timeout_ms,
              SocketError& error) {
  const NativeSocket s = to_native(socket.native());
  const char* next = static_cast<const char*>(bytes);
#ifdef _WIN32
  DWORD limit = static_cast<DWORD>(timeout_ms > 0 ? timeout_ms : 1);
  setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&limit), sizeof limit);
  while (size > 0) {
    const int chunk = size > 1u << 30 ? 1 << 30 : static_cast<int>(size);
    const int sent = ::send(s, next, chunk, 0);
    if (sent == SOCKET_ERROR) {
      const int code = last_error_code();
      fail(error, code == WSAETIMEDOUT ? kTimedOut : code);
      return false;
    }
    next += sent;
    size -= static_cast<std::size_t>(sent);
  }
  return true;
#else
  // Sent without waiting first; only a full send buffer makes it wait, and only so long.
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  while (size > 0) {
    const ssize_t sent = ::send(s, next, size, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent > 0) {
      next += sent;
      size -= static_cast<std::size_t>(sent);
      continue;
    }
    if (sent < 0 && errno == EINTR) continue;
    if (sent < 0 && (errno == EAGAIN || errno == kWouldBlock)) {
      pollfd entry{s, POLLOUT, 0};
      const int ready = ::poll(&entry, 1, remaining_ms(deadline));
      if (ready == 0) {
        fail(error, kTimedOut);
        return false;
      }
      if (ready < 0 && errno != EINTR) {
        fail(error, errno);
        return false;
      }
      continue;
    }
    fail(error, sent < 0 ? errno : EPIPE);
    return false;
  }
  return true;
#endif
}

long receive_some(const Socket& socket, void* buffer, std::size_t capacity, SocketError& error) {
  for (;;) {
#ifdef _WIN32
    const int chunk = capacity > 1u << 30 ? 1 << 30 : static_cast<int>(capacity);
    const int received = ::recv(to_native(socket.native()), static_cast<char*>(buffer), chunk, 0);
    if (received == SOCKET_ERROR) {
      fail(error, last_error_code());
      return -1;
    }
    return received;
#else
    const ssize_t received = ::recv(to_native(socket.native()), buffer, capacity, 0);
    if (received < 0) {
      if (errno == EINTR) continue;
      fail(error, errno);
      return -1;
    }
    return static_cast<long>(received);
#endif
  }
}

int wait_readable(std::initializer_list<const Socket*> sockets, int timeout_ms) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms < 0 ? 0 : timeout_ms);
#ifdef _WIN32
  fd_set readable;
  for (;;) {
    FD_ZERO(&readable);
    for (const Socket* socket : sockets)
      if (socket != nullptr && socket->valid()) FD_SET(to_native(socket->native()), &readable);
    const int wait = timeout_ms < 0 ? -1 : remaining_ms(deadline);
    timeval limit{wait / 1000, (wait % 1000) * 1000};
    const int ready = select(0, &readable, nullptr, nullptr, wait < 0 ? nullptr : &limit);
    if (ready == 0) return -1;
    if (ready < 0) return -2;
    int index = 0;
    for (const Socket* socket : sockets) {
      if (socket != nullptr && socket->valid() && FD_ISSET(to_native(socket->native()), &readable))
        return index;
      ++index;
    }
    return -2;
  }
#else
  constexpr std::size_t kMost = 8;
  if (sockets.size() > kMost) return -2;
  pollfd entries[kMost];
  nfds_t count = 0;
  for (const Socket* socket : sockets) {
    // An absent socket keeps its place in the list (poll skips a negative descriptor).
    entries[count++] = pollfd{socket != nullptr && socket->valid() ? to_native(socket->native()) : -1,
                              POLLIN, 0};
  }
  for (;;) {
    const int ready = ::poll(entries, count, timeout_ms < 0 ? -1 : remaining_ms(deadline));
    if (ready == 0) return -1;
    if (ready < 0) {
      if (errno == EINTR) continue;
      return -2;
    }
    for (nfds_t i = 0; i < count; ++i)
      if (entries[i].revents != 0) return static_cast<int>(i);
    return -2;
  }
#endif
}

void shutdown_both(const Socket& socket) {
#ifdef _WIN32
  ::shutdown(to_native(socket.native()), SD_BOTH);
#else
  ::shutdown(to_native(socket.native()), SHUT_RDWR);
#endif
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
