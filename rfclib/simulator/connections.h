// The open connections of the simulator backend, by handle.
#pragma once

#include <chrono>
#include <string>

#include "base/platform/socket.h"
#include "rfc32.h"
#include "rfclib/core/library_settings.h"
#include "rfclib/core/open_request.h"
#include "rfclib/protocol/frame.h"

namespace rfc32::simulator {

using Clock = std::chrono::steady_clock;

// An answer is due within the call timeout of its request being sent: the send and the wait
// for the answer share the one time limit, so that a request the partner is slow to take
// leaves no second timeout for its answer.
Clock::time_point answer_due(int timeout_ms);

// Milliseconds left until `due` (0 once it has passed), rounded up.
int ms_until(Clock::time_point due);

struct Connection {
  RfcHandle handle = 0;
  kolvameno::platform::Socket socket;
  kolvameno::protocol::FrameReader reader;
  std::string partner;    // "host:port" as routed, for messages
  std::string system_id;  // as the system named itself at logon
  int call_timeout_ms = 0;
  bool broken = false;       // the socket is closed; only RfcClose is left to do
  std::string pending_call;  // the function sent and not yet received; empty when none
  Clock::time_point call_due;  // when the answer of the pending call is due
};

// The connection of `handle`; null for 0, an unknown or a closed handle.
Connection* find_connection(RfcHandle handle);

// Routes `request`, connects, logs on and registers the connection. 0 when that fails (the
// last error and the trace say why).
RfcHandle open_connection(const OpenRequest& request, const Timeouts& timeouts);

// Logs off (when the connection still works) and forgets one connection; every connection.
void close_connection(RfcHandle handle);
void close_every_connection();

// Marks a connection broken: the socket is closed, and the failure recorded with `operation`
// and the partner as its internal status.
void break_connection(Connection& connection, ErrorRecord failure, const char* operation);

}  // namespace rfc32::simulator
