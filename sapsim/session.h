// One connection to a simulated system, from its logon to its logoff.
#pragma once

#include <chrono>

#include "base/platform/socket.h"
#include "rfclib/protocol/frame.h"
#include "sapsim/config.h"
#include "sapsim/connection_table.h"
#include "sapsim/large_calls.h"
#include "sapsim/log.h"

namespace sapsim {

// The longest a connection may stay quiet while the system waits for its next frame; then the
// system closes it (so a client that never speaks cannot hold a connection forever).
inline constexpr int kIdleLimitMs = 120000;

// How often a wait for the client looks whether its connection was closed for another.
inline constexpr int kClosingCheckMs = 200;

// What the server that serves a connection shares with it: the turns of large calls, and the
// connection's entry in its table. A connection served on its own has neither: its large
// calls never wait, and it is never closed for another.
struct SessionHost {
  LargeCalls* large_calls = nullptr;
  ConnectionTable::Entry* entry = nullptr;
};

// Waits for the client's next frame, at most kIdleLimitMs, as the system does between frames:
// Woken as soon as `wake` turns readable (the server stops), and within kClosingCheckMs once
// the connection has been closed for another. Meanwhile `entry`, if any, counts the
// connection waiting for its client, and at work again from the return on. `whole_by`, when
// given, is looked at at least every kClosingCheckMs: a moment by which the frame must be
// whole (the reader's admission of a large frame sets it, while the read goes on); a frame
// not whole by then is TimedOut.
kolvameno::protocol::ReadStatus next_client_frame(
    kolvameno::protocol::FrameReader& reader, const kolvameno::platform::Socket& connection,
    const kolvameno::platform::Socket& wake, ConnectionTable::Entry* entry,
    kolvameno::protocol::Frame& frame, kolvameno::platform::SocketError& error,
    const std::chrono::steady_clock::time_point* whole_by = nullptr);

// Serves `connection` until the client logs off, closes, breaks the protocol, or `wake` turns
// readable (the server stops). The logon must come first; a refused logon is answered and
// the connection closed. A malformed frame closes the connection without an answer.
void serve_session(kolvameno::platform::Socket connection, const SystemConfig& system,
                   const kolvameno::platform::Socket& wake, Log& log,
                   const SessionHost& host = {});

}  // namespace sapsim
