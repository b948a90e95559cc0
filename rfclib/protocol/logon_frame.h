// The logon's frame, the one frame that carries a password: sent from buffers that are wiped
// as soon as it has gone.
#pragma once

#include "base/platform/socket.h"
#include "rfclib/protocol/messages.h"

namespace kolvameno::protocol {

// Sends the Logon frame of `logon` in one piece, waiting at most `timeout_ms` for the peer to
// take it. Every buffer that held the password is wiped before it returns, whatever the
// outcome, and so is `logon.password`.
bool send_logon(const platform::Socket& socket, Logon& logon, int timeout_ms,
                platform::SocketError& error);

}  // namespace kolvameno::protocol
