// How a simulated message server answers: a client names a system and a logon group, and is
// told the server (host and port) of the group to log on to.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>

#include "base/platform/socket.h"
#include "rfclib/protocol/messages.h"
#include "sapsim/config.h"
#include "sapsim/connection_table.h"
#include "sapsim/log.h"

namespace sapsim {

// What the message server knows of a simulated system: where it listens and how many
// sessions it serves now; nothing for a system that is not played.
struct ServerLoad {
  std::uint16_t port = 0;
  std::size_t sessions = 0;
};
using LoadOf = std::function<std::optional<ServerLoad>(const std::string& system_id)>;

// The answer to `query`: of the group's systems the one with the fewest sessions (the first
// of them on a tie), on 127.0.0.1; or the refusal, for a system this message server does not
// answer for or a group it does not have. An empty group is PUBLIC.
std::variant<kolvameno::protocol::GroupServer, kolvameno::protocol::LogonRefused>
answer_group_query(const MessageServerConfig& server, const kolvameno::protocol::GroupQuery& query,
                   const LoadOf& load_of);

// Serves one connection to the message server: reads the query (the first frame must be
// one), answers it and closes, or closes when `wake` turns readable (the server stops) or
// the connection's `entry` in the server's table is closed for another (session.h).
void serve_group_query(kolvameno::platform::Socket connection, const MessageServerConfig& server,
                       const LoadOf& load_of, const kolvameno::platform::Socket& wake, Log& log,
                       ConnectionTable::Entry* entry = nullptr);

}  // namespace sapsim
