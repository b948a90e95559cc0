// Whether a simulated system accepts a logon.
#pragma once

#include <optional>

#include "rfclib/protocol/messages.h"
#include "sapsim/config.h"

namespace sapsim {

// Nothing when the logon holds: the client must be one the system has, the user (compared
// in capitals) and the password (exactly) one of its logons for that client. Otherwise the
// refusal, which does not tell a wrong user from a wrong password.
std::optional<kolvameno::protocol::LogonRefused> check_logon(
    const SystemConfig& system, const kolvameno::protocol::Logon& logon);

}  // namespace sapsim
