// The sockets of socket.h over Winsock.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <chrono>
#include <utility>

#include "base/platform/socket.h"
#include "base/platform/socket_native.h"
#include "base/platform/system_text_win32.h"

namespace kolvameno::platform {

namespace socket_native {

// Winsock is started once per process and stays up until the process ends.
void start_sockets() {
  // A function-local static is initialised once even if several threads arrive together, so
  // repeated calls do not start Winsock again.
  static const bool started = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  (void)started;
}

int last_error_code() { return WSAGetLastError(); }

std::string error_text(int code) { return system_text(static_cast<unsigned long>(code)); }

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
  // FIONBIO takes the opposite sense of the argument: non-zero means non-blocking.
  u_long non_blocking = blocking ? 0 : 1;
  return ioctlsocket(s, FIONBIO, &non_blocking) == 0;
}

bool connect_under_way(int code) { return code == WSAEWOULDBLOCK; }

// Same results as on POSIX: 1 connected, 0 timed out, -1 failed with the reason in `code`. Winsock
// reports a failed attempt through the exception set rather than the writable one, so both are
// watched.
int wait_connected(NativeSocket s, int timeout_ms, int& code) {
  fd_set writable;
  fd_set failed;
  FD_ZERO(&writable);
  FD_ZERO(&failed);
  FD_SET(s, &writable);
  FD_SET(s, &failed);
  // Whole seconds, and the rest in microseconds: 5250 ms gives 5 and 250000.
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
    // A failure flagged without a stored error still needs a non-zero code, so it is given as a
    // refused connection.
    code = so_error != 0 ? so_error : WSAECONNREFUSED;
    return -1;
  }
  return 1;
}

SocketError resolve_failure(int) {
  // getaddrinfo() leaves its error in WSAGetLastError() too, so the argument is unused; call this
  // before another Winsock call replaces it.
  const int code = last_error_code();
  return {code, error_text(code)};
}

// Left off: on Windows the same option would let two servers share a port.
void allow_address_reuse(NativeSocket) {}

NativeSocket accept_uninherited(NativeSocket listener) {
  // accept() has no flag against inheritance, so the handle's inherit flag is cleared afterwards.
  const NativeSocket s = ::accept(listener, nullptr, nullptr);
  if (s != INVALID_SOCKET) SetHandleInformation(reinterpret_cast<HANDLE>(s), HANDLE_FLAG_INHERIT, 0);
  return s;
}

}  // namespace socket_native

using namespace socket_native;

bool socket_pair(Socket& first, Socket& second, SocketError& error) {
  start_sockets();
  // Winsock has no socketpair(): a loopback connection to a listener of our own does it.
  Socket listener = listen_loopback(0, error);
  if (!listener.valid()) return false;
  // The connection completes in the listener's backlog, so one thread can connect first and accept
  // after. The outputs are assigned only when both ends exist, so a failure leaves them as they
  // were.
  Socket a = connect_tcp("127.0.0.1", local_port(listener), 5000, error);
  if (!a.valid()) return false;
  Socket b = accept_connection(listener, error);
  if (!b.valid()) return false;
  first = std::move(a);
  second = std::move(b);
  return true;
}

bool send_all(const Socket& socket, const void* bytes, std::size_t size, int timeout_ms,
              SocketError& error) {
  const NativeSocket s = to_native(socket.native());
  const char* next = static_cast<const char*>(bytes);
  // Winsock takes a send timeout of 0 as no limit, so zero and negative values become 1 ms.
  DWORD limit = static_cast<DWORD>(timeout_ms > 0 ? timeout_ms : 1);
  setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&limit), sizeof limit);
  while (size > 0) {
    // send() takes an int length, so large buffers go in pieces of at most 1 GiB: 2.5 GiB needs at
    // least three calls.
    const int chunk = size > 1u << 30 ? 1 << 30 : static_cast<int>(size);
    const int sent = ::send(s, next, chunk, 0);
    if (sent == SOCKET_ERROR) {
      const int code = last_error_code();
      // Mapped to kTimedOut so that callers see the same code for a timeout on both platforms.
      fail(error, code == WSAETIMEDOUT ? kTimedOut : code);
      return false;
    }
    next += sent;
    size -= static_cast<std::size_t>(sent);
  }
  return true;
}

long receive_some(const Socket& socket, void* buffer, std::size_t capacity, SocketError& error) {
  const int chunk = capacity > 1u << 30 ? 1 << 30 : static_cast<int>(capacity);
  const int received = ::recv(to_native(socket.native()), static_cast<char*>(buffer), chunk, 0);
  if (received == SOCKET_ERROR) {
    fail(error, last_error_code());
    return -1;
  }
  return received;
}

int wait_readable(std::initializer_list<const Socket*> sockets, int timeout_ms) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms < 0 ? 0 : timeout_ms);
  fd_set readable;
  for (;;) {
    FD_ZERO(&readable);
    for (const Socket* socket : sockets)
      if (socket != nullptr && socket->valid()) FD_SET(to_native(socket->native()), &readable);
    // A negative timeout becomes a null timeval below, which makes select() wait without limit.
    const int wait = timeout_ms < 0 ? -1 : remaining_ms(deadline);
    timeval limit{wait / 1000, (wait % 1000) * 1000};
    const int ready = select(0, &readable, nullptr, nullptr, wait < 0 ? nullptr : &limit);
    if (ready == 0) return -1;
    if (ready < 0) return -2;
    // select() leaves only the ready sockets in the set. Absent entries still advance the index,
    // so it matches the caller's list: {null, b} with b ready gives 1.
    int index = 0;
    for (const Socket* socket : sockets) {
      if (socket != nullptr && socket->valid() && FD_ISSET(to_native(socket->native()), &readable))
        return index;
      ++index;
    }
    return -2;
  }
}

void shutdown_both(const Socket& socket) { ::shutdown(to_native(socket.native()), SD_BOTH); }

}  // namespace kolvameno::platform
