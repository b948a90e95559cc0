// One connection to a simulated system, from its logon to its logoff.
#pragma once

#include "base/platform/socket.h"
#include "sapsim/config.h"
#include "sapsim/log.h"

namespace sapsim {

// The longest a connection may stay quiet while the system waits for its next frame; then the
// system closes it (so a client that never speaks cannot hold a connection forever).
inline constexpr int kIdleLimitMs = 120000;

// Serves `connection` until the client logs off, closes, breaks the protocol, or `wake` turns
// readable (the server stops). The logon must come first; a refused logon is answered and
// the connection closed. A malformed frame closes the connection without an answer.
void serve_session(kolvameno::platform::Socket connection, const SystemConfig& system,
                   const kolvameno::platform::Socket& wake, Log& log);

}  // namespace sapsim
