/*
 * Answers a single group query per connection. serve_group_query reads one frame, lets
 * answer_group_query choose among the group's systems by the loads that load_of reports, and sends
 * back the server found or the refusal. The call owns the connection, which therefore closes on
 * every return, answered or not.
 */
#include "sapsim/message_server.h"

#include "base/ascii.h"
#include "rfclib/protocol/frame.h"
#include "sapsim/session.h"

namespace sapsim {

namespace platform = kolvameno::platform;
namespace protocol = kolvameno::protocol;

namespace {

// How long the message server waits for a client to take its answer.
constexpr int kSendLimitMs = 10000;

}  // namespace

std::variant<protocol::GroupServer, protocol::LogonRefused> answer_group_query(
    const MessageServerConfig& server, const protocol::GroupQuery& query, const LoadOf& load_of) {
  const std::string system_id = kolvameno::upper_cased(query.system_id);
  // Only the query's ID was put in capitals; server.id is compared as it stands.
  if (system_id != server.id)
    return protocol::LogonRefused{"RFC_ERROR_COMMUNICATION",
                                  "the message server of " + server.id + " knows no system " +
                                      (system_id.empty() ? "(none named)" : system_id)};
  const std::string group =
      query.group.empty() ? std::string("PUBLIC") : kolvameno::upper_cased(query.group);
  for (const LogonGroup& known : server.groups) {
    if (known.name != group) continue;
    std::optional<ServerLoad> best;
    for (const std::string& id : known.systems) {
      const auto load = load_of(id);
      // Only a strictly smaller count replaces the best so far, so the first system wins a tie:
      // with 3, 1 and 1 sessions the second is chosen. A system without a load is passed over.
      if (load && (!best || load->sessions < best->sessions)) best = load;
    }
    if (best) return protocol::GroupServer{"127.0.0.1", best->port};
    // A known group with no system in play falls through to the same refusal as an unknown group.
    break;
  }
  return protocol::LogonRefused{"RFC_ERROR_COMMUNICATION",
                                "logon group " + group + " of system " + server.id + " not found"};
}

void serve_group_query(platform::Socket connection, const MessageServerConfig& server,
                       const LoadOf& load_of, const platform::Socket& wake, Log& log,
                       ConnectionTable::Entry* entry) {
  const std::string peer = platform::peer_text(connection);
  protocol::FrameReader reader;
  protocol::Frame frame;
  platform::SocketError error;
  // Without a frame there is nothing to answer, so the connection closes silently.
  if (next_client_frame(reader, connection, wake, entry, frame, error) != protocol::ReadStatus::Ok)
    return;
  protocol::GroupQuery query;
  // The type is tested first, so the payload of another kind of frame is never decoded as a query.
  if (frame.type != protocol::FrameType::GroupQuery || !protocol::decode(frame.payload, query)) {
    if (log.verbose()) log.line("message server " + server.id + " " + peer + ": no query, closed");
    return;
  }
  const auto answer = answer_group_query(server, query, load_of);
  if (const auto* found = std::get_if<protocol::GroupServer>(&answer)) {
    if (log.verbose())
      log.line("message server " + server.id + " " + peer + ": group " + query.group + " -> " +
               found->host + ":" + std::to_string(found->port));
    // The result of the send is not looked at: the connection ends here either way.
    protocol::send_frame(connection, protocol::FrameType::GroupServer, protocol::encode(*found),
                         kSendLimitMs, error);
    return;
  }
  const auto& refused = std::get<protocol::LogonRefused>(answer);
  if (log.verbose())
    log.line("message server " + server.id + " " + peer + ": " + refused.message);
  protocol::send_frame(connection, protocol::FrameType::LogonRefused, protocol::encode(refused),
                       kSendLimitMs, error);
}

}  // namespace sapsim
