#include "rfclib/simulator/open_connection.h"

#include <optional>

#include "rfclib/core/error_texts.h"
#include "rfclib/core/saprouter.h"
#include "rfclib/protocol/group_query.h"
#include "rfclib/simulator/connection.h"
#include "rfclib/simulator/read_failure.h"
#include "rfclib/simulator/routing.h"

namespace rfc32::simulator {

namespace protocol = kolvameno::protocol;
namespace platform = kolvameno::platform;

namespace {

// The server the message server of a load-balanced request chooses; nothing when there is
// none (the failure is recorded). The question and its answer take their time from the
// connect timeout, which the connection to the server then shares, so that a load-balanced
// open waits no longer than a direct one.
std::optional<Route> server_of_group(const OpenRequest& request, const Timeouts& timeouts,
                                     Clock::time_point connected_by) {
  std::string error;
  const auto message_server = message_server_route(request, error);
  if (!message_server) {
    record_failure(request_refused(request, error));
    return std::nullopt;
  }
  const std::string partner =
      message_server->host + ":" + std::to_string(message_server->port);
  const std::string where = request_origin(request) + " message server " + partner;
  const auto outcome = protocol::ask_message_server(
      message_server->host, message_server->port, {request.system_id, request.group},
      ms_until(connected_by));
  using Status = protocol::GroupQueryOutcome::Status;
  switch (outcome.status) {
    case Status::Found:
      return Route{outcome.server.host, outcome.server.port};
    case Status::Refused:
      record_failure(no_server_for_group(outcome.refusal.key, outcome.refusal.message, where));
      return std::nullopt;
    case Status::NotReached:
      record_failure(
          not_connected(outcome.error, timeouts.connect_ms, "message server " + partner, where));
      return std::nullopt;
    case Status::NoAnswer:
      break;
  }
  record_failure(read_failure(outcome.read_status, outcome.error, partner, timeouts.connect_ms,
                              "the logon group query", where));
  return std::nullopt;
}

}  // namespace

std::shared_ptr<Connection> open_connection(const OpenRequest& request, const Timeouts& timeouts) {
  // What this backend cannot do must not be done some other way: a logon asked to go
  // through SNC or a SAProuter is refused rather than sent in clear, or directly. The
  // refusal names a route by its first hop: a route may carry passwords (/W/).
  for (const auto& [key, value] : request.options) {
    if (key == "SNC_MODE" && !value.empty() && value != "0") {
      record_failure(request_refused(
          request, "the simulator backend cannot open SNC connections (SNC_MODE=" + value + ")"));
      return nullptr;
    }
    if (key == "SAPROUTER" && !value.empty()) {
      const std::string hop = first_router(value);
      record_failure(request_refused(
          request, "the simulator backend cannot open SAProuter connections (SAPROUTER" +
                       (hop.empty() ? std::string() : " via " + hop) + ")"));
      return nullptr;
    }
  }
  const Clock::time_point connected_by = answer_due(timeouts.connect_ms);
  std::string route_error;
  const auto route = request.kind == LogonKind::LoadBalanced
                         ? server_of_group(request, timeouts, connected_by)
                         : request_route(request, route_error);
  if (!route) {
    if (request.kind != LogonKind::LoadBalanced) record_failure(request_refused(request, route_error));
    return nullptr;
  }
  const std::string partner = route->host + ":" + std::to_string(route->port);
  const std::string where = std::string(request.operation) + " partner " + partner;
  platform::SocketError error;
  platform::Socket socket =
      platform::connect_tcp(route->host, route->port, ms_until(connected_by), error);
  if (!socket.valid()) {
    record_failure(not_connected(error, timeouts.connect_ms, "partner " + partner, where));
    return nullptr;
  }
  auto connection =
      std::make_shared<SimulatorConnection>(partner, std::move(socket), timeouts.call_ms);
  protocol::Logon logon;
  logon.client = request.client;
  logon.user = request.user;
  logon.password = request.password;
  logon.language = request.language;
  logon.destination = request.destination;
  if (!connection->log_on(logon, request)) return nullptr;
  return connection;
}

}  // namespace rfc32::simulator
