// What socket.cpp needs of the system's sockets, one file per platform behind it
// (socket_posix.cpp over POSIX sockets, socket_win32.cpp over Winsock). Internal to the
// platform layer: the rest of the house uses socket.h.
#pragma once

#include <chrono>
#include <string>

#include "base/platform/socket.h"

// The system's socket API: the one place where the platforms' headers differ.
#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
namespace kolvameno::platform::socket_native {
using NativeSocket = SOCKET;
}
#else
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
namespace kolvameno::platform::socket_native {
using NativeSocket = int;
}
#endif

namespace kolvameno::platform::socket_native {

using Clock = std::chrono::steady_clock;

// --- Shared by both platforms (socket.cpp) ---

// Milliseconds left until `deadline` (never negative), rounded up: a wait is never cut short
// (a simulated 50 ms delay must not end after 49.6 ms).
int remaining_ms(Clock::time_point deadline);

// Fills `error` for the system's error `code` (or kTimedOut).
void fail(SocketError& error, int code);

// --- One per platform (socket_posix.cpp, socket_win32.cpp) ---

// Starts the socket layer of the process once (Winsock); nothing on POSIX.
void start_sockets();

// The error code of the last failed socket call (errno, WSAGetLastError()), and its text.
int last_error_code();
std::string error_text(int code);

NativeSocket to_native(Socket::Native s);
Socket::Native from_native(NativeSocket s);  // Socket::kInvalid for a failed creation
void close_native(Socket::Native s);

// A TCP socket of `family` that a program this process starts does not inherit.
NativeSocket new_socket(int family);

bool set_blocking(NativeSocket s, bool blocking);

// Whether a non-blocking connect() that failed with `code` is under way, not refused.
bool connect_under_way(int code);

// Waits for a connection under way to be made or refused; 1 made, 0 timed out, -1 failed
// (`code` says why).
int wait_connected(NativeSocket s, int timeout_ms, int& code);

// What getaddrinfo()'s failure `resolved` means: the error's code and the system's words.
SocketError resolve_failure(int resolved);

// Lets a listener take its port again at once after a restart, where that is safe.
void allow_address_reuse(NativeSocket s);

// accept() whose connection a program this process starts does not inherit; an interrupted
// wait goes on. An invalid socket, with last_error_code() set, on failure.
NativeSocket accept_uninherited(NativeSocket listener);

}  // namespace kolvameno::platform::socket_native
