/*
 * Keeps the open connections in one map by handle and takes each from routing to logoff.
 * open_connection settles the route, asking the message server first for a load-balanced request,
 * then connects and logs on; only an accepted logon enters the map and yields a handle. The
 * connect timeout covers the group query and the connecting together, while the logon and the
 * logoff each get a call timeout of their own. Failures are recorded where they occur, and the
 * caller just sees 0.
 */
#include "rfclib/simulator/connections.h"

#include <map>
#include <memory>
#include <vector>

#include "rfclib/core/last_error.h"
#include "rfclib/protocol/group_query.h"
#include "rfclib/protocol/messages.h"
#include "rfclib/simulator/read_failure.h"
#include "rfclib/simulator/routing.h"
#include "rfclib/core/wipe.h"

namespace rfc32::simulator {

namespace protocol = kolvameno::protocol;
namespace platform = kolvameno::platform;

namespace {

// The map owns the connections, so erasing an entry destroys its connection unless the pointer was
// moved out first. Being a local static, the map is built on first use.
std::map<RfcHandle, std::unique_ptr<Connection>>& open_connections() {
  static std::map<RfcHandle, std::unique_ptr<Connection>> connections;
  return connections;
}

RfcHandle next_handle() {
  static RfcHandle last = 0;
  // 0 is skipped because open_connection returns it for failure, and handles still in the map are
  // skipped because registering one again would replace a live connection. Counting on from the
  // last handle also keeps one just closed from being given out again at once.
  do {
    ++last;
  } while (last == 0 || open_connections().count(last) != 0);
  return last;
}

// Logs off a connection that still works, within its call timeout.
void log_off(Connection& connection) {
  platform::SocketError error;
  const std::string operation = "RfcClose partner " + connection.partner;
  // Fixed before the send, so a slow send shortens the wait for the answer instead of adding to
  // it.
  const Clock::time_point due = answer_due(connection.call_timeout_ms);
  if (!protocol::send_frame(connection.socket, protocol::FrameType::Logoff, {}, ms_until(due),
                            error)) {
    record_failure({"RFC_ERROR_COMMUNICATION", "CONNECTION BROKEN",
                    error.text + ": connection broken at the logoff, partner " +
                        connection.partner,
                    operation});
    return;
  }
  protocol::Frame answer;
  const auto status = connection.reader.read(connection.socket, ms_until(due), answer, error);
  // A frame of another type is no confirmation: it falls through to the failure below even though
  // it was read without error.
  if (status == protocol::ReadStatus::Ok && answer.type == protocol::FrameType::LogoffDone)
    return;
  ErrorRecord failure = read_failure(status, error, connection.partner,
                                     connection.call_timeout_ms, "the logoff");
  failure.internal_status = operation;
  record_failure(std::move(failure));
}

// Sends the logon and reads its answer; the connection when the system accepts it.
RfcHandle log_on(std::unique_ptr<Connection> connection, protocol::Logon& logon,
                 const Timeouts& timeouts, const std::string& where) {
  const std::string& partner = connection->partner;
  const std::string who = " client " + logon.client + " user " + logon.user;
  platform::SocketError error;
  std::string payload = protocol::encode(logon);
  // The encoded payload holds the password too, so both copies are wiped: this one as soon as it
  // is encoded, the payload right after the send. The second wipe stands before the test of `sent`
  // so that a failed send does not skip it.
  wipe(logon.password);
  const Clock::time_point due = answer_due(timeouts.call_ms);
  const bool sent = protocol::send_frame(connection->socket, protocol::FrameType::Logon, payload,
                                         ms_until(due), error);
  wipe(payload);
  if (!sent) {
    record_failure({"RFC_ERROR_COMMUNICATION", "CONNECTION BROKEN",
                    error.text + ": connection broken at the logon, partner " + partner, where});
    return 0;
  }
  protocol::Frame answer;
  const auto status = connection->reader.read(connection->socket, ms_until(due), answer, error);
  protocol::LogonAccepted accepted;
  protocol::LogonRefused refused;
  if (status == protocol::ReadStatus::Ok && answer.type == protocol::FrameType::LogonAccepted &&
      protocol::decode(answer.payload, accepted)) {
    connection->system_id = accepted.system_id;
    const RfcHandle handle = next_handle();
    // The handle must be stored before the move on the next line, which leaves `connection` null.
    // On the paths that return 0 the pointer is not moved, and the connection is destroyed with
    // it.
    connection->handle = handle;
    open_connections()[handle] = std::move(connection);
    return handle;
  }
  if (status == protocol::ReadStatus::Ok && answer.type == protocol::FrameType::LogonRefused &&
      protocol::decode(answer.payload, refused)) {
    record_failure({refused.key.empty() ? "RFC_ERROR_LOGON_FAILURE" : refused.key,
                    "LOGON REFUSED", refused.message, where + who});
    return 0;
  }
  ErrorRecord failure = read_failure(status, error, partner, timeouts.call_ms, "the logon");
  failure.internal_status = where + who;
  record_failure(std::move(failure));
  return 0;
}

// The server the message server of a load-balanced request chooses; nothing when there is
// none (the failure is recorded). The question and its answer take their time from the
// connect timeout, which the connection to the server then shares, so that a load-balanced
// open waits no longer than a direct one.
std::optional<Route> server_of_group(const OpenRequest& request, const Timeouts& timeouts,
                                     Clock::time_point connected_by) {
  std::string error;
  const auto message_server = message_server_route(request, error);
  if (!message_server) {
    // Every path here that returns nothing records its own failure, and open_connection relies on
    // that by recording none for a load-balanced request.
    record_failure(request_refused(request, error));
    return std::nullopt;
  }
  const std::string partner =
      message_server->host + ":" + std::to_string(message_server->port);
  const std::string where = request_origin(request) + " message server " + partner;
  // The query gets what is left until the shared deadline, not a fresh timeout: if 1200 of 5000 ms
  // go by here, about 3800 remain for connecting to the server it names.
  const auto outcome = protocol::ask_message_server(
      message_server->host, message_server->port, {request.system_id, request.group},
      ms_until(connected_by));
  using Status = protocol::GroupQueryOutcome::Status;
  switch (outcome.status) {
    case Status::Found:
      return Route{outcome.server.host, outcome.server.port};
    case Status::Refused:
      record_failure({outcome.refusal.key.empty() ? "RFC_ERROR_COMMUNICATION" : outcome.refusal.key,
                      "NO SERVER FOR GROUP", outcome.refusal.message, where});
      return std::nullopt;
    case Status::NotReached: {
      // A timeout is reported with the configured limit, not with the time that was actually left
      // for this step.
      const bool late = outcome.error.code == platform::kTimedOut;
      record_failure({late ? "RFC_ERROR_TIMEOUT" : "RFC_ERROR_COMMUNICATION", "CONNECT FAILED",
                      late ? "no connection within " + std::to_string(timeouts.connect_ms) +
                                 " ms to message server " + partner
                           : outcome.error.text + ": message server " + partner + " not reached",
                      where});
      return std::nullopt;
    }
    case Status::NoAnswer:
      // Leaves the switch for the read failure below: the message server was reached, but gave no
      // usable answer.
      break;
  }
  ErrorRecord failure = read_failure(outcome.read_status, outcome.error, partner,
                                     timeouts.connect_ms, "the logon group query");
  failure.internal_status = where;
  record_failure(std::move(failure));
  return std::nullopt;
}

}  // namespace

Clock::time_point answer_due(int timeout_ms) {
  return Clock::now() + std::chrono::milliseconds(timeout_ms);
}

int ms_until(Clock::time_point due) {
  // With 0.3 ms left this gives 1, not 0, so a step is not cut off while time remains.
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(due - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

Connection* find_connection(RfcHandle handle) {
  // The map keeps ownership: the pointer is good only until close_connection is called for this
  // handle, so look it up again rather than store it.
  const auto found = open_connections().find(handle);
  return found == open_connections().end() ? nullptr : found->second.get();
}

void break_connection(Connection& connection, ErrorRecord failure, const char* operation) {
  // The connection stays in the map, so its handle can still be found and must still be closed.
  // The flag makes close_connection skip the logoff, which could not be sent on the closed socket.
  connection.broken = true;
  connection.pending_call.clear();
  connection.socket.close();
  failure.internal_status = std::string(operation) + " partner " + connection.partner;
  record_failure(std::move(failure));
}

RfcHandle open_connection(const OpenRequest& request, const Timeouts& timeouts) {
  // What this backend cannot do must not be done some other way: a logon asked to go
  // through SNC or a SAProuter is refused rather than sent in clear, or directly.
  for (const auto& [key, value] : request.options) {
    // An SNC_MODE that is empty or 0 asks for no SNC and lets the open go on; any other value,
    // such as 1, counts as a request for it.
    const bool snc = key == "SNC_MODE" && !value.empty() && value != "0";
    if (snc || (key == "SAPROUTER" && !value.empty())) {
      record_failure(request_refused(request, "the simulator backend cannot open " +
                                                  std::string(snc ? "SNC" : "SAProuter") +
                                                  " connections (" + key + "=" + value + ")"));
      return 0;
    }
  }
  // Taken before routing, because a load-balanced route already spends part of this time on the
  // message server.
  const Clock::time_point connected_by = answer_due(timeouts.connect_ms);
  std::string route_error;
  const auto route = request.kind == LogonKind::LoadBalanced
                         ? server_of_group(request, timeouts, connected_by)
                         : request_route(request, route_error);
  if (!route) {
    // server_of_group has already recorded why it failed, and its reason is not in `route_error`;
    // recording here as well would report the failure twice.
    if (request.kind != LogonKind::LoadBalanced) record_failure(request_refused(request, route_error));
    return 0;
  }
  const std::string partner = route->host + ":" + std::to_string(route->port);
  const std::string where = std::string(request.operation) + " partner " + partner;
  platform::SocketError error;
  auto connection = std::make_unique<Connection>();
  connection->socket =
      platform::connect_tcp(route->host, route->port, ms_until(connected_by), error);
  if (!connection->socket.valid()) {
    const bool late = error.code == platform::kTimedOut;
    record_failure({late ? "RFC_ERROR_TIMEOUT" : "RFC_ERROR_COMMUNICATION", "CONNECT FAILED",
                    late ? "no connection within " + std::to_string(timeouts.connect_ms) +
                               " ms to partner " + partner
                         : error.text + ": partner " + partner + " not reached",
                    where});
    return 0;
  }
  // Must be set before log_on, which names the partner in its messages. The call timeout is kept
  // for the logoff, which no longer has `timeouts` at hand.
  connection->partner = partner;
  connection->call_timeout_ms = timeouts.call_ms;
  protocol::Logon logon;
  logon.client = request.client;
  logon.user = request.user;
  logon.password = request.password;
  logon.language = request.language;
  logon.destination = request.destination;
  return log_on(std::move(connection), logon, timeouts, where);
}

void close_connection(RfcHandle handle) {
  auto& connections = open_connections();
  const auto found = connections.find(handle);
  if (found == connections.end()) return;
  // Taken out first: a failure recorded on the way cannot reach it again.
  std::unique_ptr<Connection> connection = std::move(found->second);
  connections.erase(found);
  // A broken connection has no socket to log off on. With a call pending, its late answer would be
  // read as the reply to the logoff, so the connection is dropped without one.
  if (!connection->broken && connection->pending_call.empty()) log_off(*connection);
}

void close_every_connection() {
  // The handles are copied first because close_connection erases from the map, which would
  // invalidate the iterator of a loop running over it.
  std::vector<RfcHandle> handles;
  for (const auto& entry : open_connections()) handles.push_back(entry.first);
  for (RfcHandle each : handles) close_connection(each);
}

}  // namespace rfc32::simulator
