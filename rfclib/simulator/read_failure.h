// What a failed read of an answer means, in the words of the last error: the one mapping of
// the logon, the call and the logoff (and the message server's answer).
#pragma once

#include <string>
#include <string_view>

#include "base/platform/socket.h"
#include "rfclib/core/last_error.h"
#include "rfclib/protocol/frame.h"

namespace rfc32::simulator {

// The failure of a read of the answer to `what` ("the logon", "the logoff", or the function
// called) that ended with `status`; an answer that arrived but is no answer to it counts as
// malformed. `where` is the internal status.
[[gnu::cold]] ErrorRecord read_failure(kolvameno::protocol::ReadStatus status,
                         const kolvameno::platform::SocketError& error,
                         const std::string& partner, int timeout_ms, std::string_view what,
                         std::string where);

}  // namespace rfc32::simulator
