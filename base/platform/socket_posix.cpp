// The sockets of socket.h over POSIX sockets.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "base/platform/socket.h"
#include "base/platform/socket_native.h"

namespace kolvameno::platform {

namespace socket_native {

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
  // Only O_NONBLOCK is changed; the other status flags are read first and written back as they
  // were.
  const int flags = fcntl(s, F_GETFL, 0);
  if (flags < 0) return false;
  return fcntl(s, F_SETFL, blocking ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK)) == 0;
}

// EINTR counts too: an interrupted connect() goes on in the background, and its outcome is awaited
// just as after EINPROGRESS.
bool connect_under_way(int code) { return code == EINPROGRESS || code == EINTR; }

// Returns 1 once connected, 0 on timeout and -1 on failure with the reason in `code`, which is
// otherwise left alone. The deadline is fixed once, so a wait resumed after EINTR does not get the
// full timeout again.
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
    // Writable only means that the attempt is over, perhaps in failure; SO_ERROR tells which, and
    // 0 means connected.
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

SocketError resolve_failure(int resolved) {
  // With EAI_SYSTEM the real reason is in errno, so this must run before another call changes it;
  // other codes have their text from gai_strerror().
  if (resolved == EAI_SYSTEM) return {errno, error_text(errno)};
  return {resolved, gai_strerror(resolved)};
}

// A restarted simulator can take its fixed port again at once.
void allow_address_reuse(NativeSocket s) {
  int on = 1;
  setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
}

NativeSocket accept_uninherited(NativeSocket listener) {
  for (;;) {
    // accept4() sets close-on-exec as the descriptor is created, leaving no gap in which another
    // thread's fork and exec could inherit it. Failures other than EINTR go back with errno
    // intact.
    const NativeSocket s = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (s >= 0 || errno != EINTR) return s;
  }
}

}  // namespace socket_native

using namespace socket_native;

bool socket_pair(Socket& first, Socket& second, SocketError& error) {
  int ends[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
    fail(error, errno);
    return false;
  }
  first = Socket(ends[0]);
  second = Socket(ends[1]);
  return true;
}

bool send_all(const Socket& socket, const void* bytes, std::size_t size, int timeout_ms,
              SocketError& error) {
  const NativeSocket s = to_native(socket.native());
  const char* next = static_cast<const char*>(bytes);
  // Sent without waiting first; only a full send buffer makes it wait, and only so long.
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  while (size > 0) {
    // MSG_DONTWAIT makes this one call non-blocking whatever the socket's mode, and MSG_NOSIGNAL
    // gives an EPIPE error instead of the SIGPIPE signal. A partial send moves on: of 10000 bytes
    // with 6000 taken, 4000 remain.
    const ssize_t sent = ::send(s, next, size, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent > 0) {
      next += sent;
      size -= static_cast<std::size_t>(sent);
      continue;
    }
    if (sent < 0 && errno == EINTR) continue;
    if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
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
}

// Returns the number of bytes read, which may be less than `capacity`, 0 when the peer has closed
// its side, or -1 with `error` filled in.
long receive_some(const Socket& socket, void* buffer, std::size_t capacity, SocketError& error) {
  for (;;) {
    const ssize_t received = ::recv(to_native(socket.native()), buffer, capacity, 0);
    if (received < 0) {
      if (errno == EINTR) continue;
      fail(error, errno);
      return -1;
    }
    return static_cast<long>(received);
  }
}

// Returns the list position of the first ready socket, -1 on timeout, -2 on failure or for more
// than eight sockets. A negative timeout waits without limit.
int wait_readable(std::initializer_list<const Socket*> sockets, int timeout_ms) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms < 0 ? 0 : timeout_ms);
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
    // Any event counts, also a hang-up or an error, so the caller's next read meets it. With {a,
    // null, c} and only c ready the result is 2.
    for (nfds_t i = 0; i < count; ++i)
      if (entries[i].revents != 0) return static_cast<int>(i);
    return -2;
  }
}

void shutdown_both(const Socket& socket) { ::shutdown(to_native(socket.native()), SHUT_RDWR); }

}  // namespace kolvameno::platform
