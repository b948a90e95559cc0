/*
 * Opens, keeps and closes RFC connections behind the C entry points RfcOpen, RfcOpenEx and
 * RfcClose. Both openers turn their input into a route and a logon and pass them to
 * open_connection, which connects, exchanges the logon frames and files the connection in a
 * process-wide map under a new handle. That map owns the connection until RfcClose takes it out;
 * other code borrows it through find_connection or gives it up with break_connection. Failures go
 * to record_failure, after which an opener returns 0.
 */
#include "rfclib/connections.h"

#include <map>
#include <memory>
#include <vector>

#include "rfclib/connect_string.h"
#include "rfclib/last_error.h"
#include "rfclib/library_settings.h"
#include "rfclib/saprfc_ini.h"

namespace rfc32 {

namespace protocol = kolvameno::protocol;
namespace platform = kolvameno::platform;

namespace {

// Built at first use, so it does not depend on the order in which static objects are initialised.
// Map entries stay put when others are added or erased, and the Connection lies behind a
// unique_ptr, so a borrowed pointer holds until its own handle is closed.
std::map<RfcHandle, std::unique_ptr<Connection>>& open_connections() {
  static std::map<RfcHandle, std::unique_ptr<Connection>> connections;
  return connections;
}

RfcHandle next_handle() {
  static RfcHandle last = 0;
  do {
    // 0 is skipped because the openers return it for failure and RfcClose takes it to mean every
    // connection. Handles run 1, 2, 3; a closed one does not come back until the counter has gone
    // round, and then one still open is passed over.
    ++last;
  } while (last == 0 || open_connections().count(last) != 0);
  return last;
}

// Returned by reference so that RfcEnvironment can assign through it; null until then.
RfcErrorHandler& installed_handler() {
  static RfcErrorHandler handler = nullptr;
  return handler;
}

// What a failed read of an answer means, for the last error. Each message leads with what
// went wrong and ends with the partner, so a reader that cuts a long one keeps the reason.
void read_failure(protocol::ReadStatus status, const platform::SocketError& error,
                  const std::string& partner, int timeout_ms, const char* what, std::string& key,
                  std::string& state, std::string& message) {
  // Stands for a closed or broken connection; the timeout and malformed cases replace it.
  key = "RFC_ERROR_COMMUNICATION";
  switch (status) {
    case protocol::ReadStatus::TimedOut:
      key = "RFC_ERROR_TIMEOUT";
      state = "NO ANSWER";
      message = "no answer to the " + std::string(what) + " within " +
                std::to_string(timeout_ms) + " ms from partner " + partner;
      return;
    case protocol::ReadStatus::Closed:
      state = "CONNECTION CLOSED";
      message = "connection closed during the " + std::string(what) + " by partner " + partner;
      return;
    case protocol::ReadStatus::Malformed:
      key = "RFC_ERROR_PROTOCOL";
      state = "MALFORMED ANSWER";
      message = "malformed answer to the " + std::string(what) + " from partner " + partner;
      return;
    default:
      state = "CONNECTION BROKEN";
      message = error.text + ": connection broken during the " + what + ", partner " + partner;
      return;
  }
}

// Logs off a connection that still works, within its call timeout.
void log_off(Connection& connection) {
  platform::SocketError error;
  const std::string operation = "RfcClose partner " + connection.partner;
  // One deadline covers both the send and the read: of 1000 ms, a send that took 300 leaves the
  // answer 700.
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
  if (status == protocol::ReadStatus::Ok && answer.type == protocol::FrameType::LogoffDone)
    return;
  std::string key, state, message;
  // A whole frame of the wrong type arrives with status Ok, which read_failure would report as a
  // broken connection, so it is passed on as Malformed.
  read_failure(status == protocol::ReadStatus::Ok ? protocol::ReadStatus::Malformed : status,
               error, connection.partner, connection.call_timeout_ms, "logoff", key, state,
               message);
  record_failure({key, state, message, operation});
}

void close_one(RfcHandle handle) {
  auto& connections = open_connections();
  const auto found = connections.find(handle);
  // An unknown or already closed handle is ignored, so closing twice does no harm.
  if (found == connections.end()) return;
  // Taken out first: a failure recorded on the way cannot reach it again.
  std::unique_ptr<Connection> connection = std::move(found->second);
  connections.erase(found);
  // With a call still pending, the next frame could be that call's answer and be mistaken for the
  // logoff's. Such a connection, like a broken one, is dropped without a logoff when the
  // unique_ptr goes out of scope.
  if (!connection->broken && connection->pending_call.empty()) log_off(*connection);
}

}  // namespace

Clock::time_point answer_due(int timeout_ms) {
  return Clock::now() + std::chrono::milliseconds(timeout_ms);
}

int ms_until(Clock::time_point due) {
  // Rounded up, so 0.4 ms left gives 1 and not a zero wait before the deadline; once it has passed
  // the result is 0, never negative.
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(due - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

Connection* find_connection(RfcHandle handle) {
  const auto found = open_connections().find(handle);
  return found == open_connections().end() ? nullptr : found->second.get();
}

RfcErrorHandler error_handler() { return installed_handler(); }

// Cuts trailing blanks only: "MONITOR     " becomes "MONITOR", while null or a value of nothing
// but blanks becomes empty.
std::string without_padding(const char* text) {
  std::string value = text != nullptr ? text : "";
  const auto end = value.find_last_not_of(' ');
  value.erase(end == std::string::npos ? 0 : end + 1);
  return value;
}

// The connection stays in the map, so its handle can still be found and must still be closed; the
// broken flag makes that close skip the logoff. The state is settled before the failure is
// recorded.
void break_connection(Connection& connection, const std::string& key, const std::string& status,
                      const std::string& message, const char* operation) {
  connection.broken = true;
  connection.pending_call.clear();
  connection.socket.close();
  record_failure({key, status, message, std::string(operation) + " partner " + connection.partner});
}

RfcHandle open_connection(const Route& route, protocol::Logon logon, const char* operation) {
  std::string settings_error;
  const auto timeouts = current_timeouts(settings_error);
  if (!timeouts) {
    record_failure({"RFC_ERROR_CONFIGURATION", "INVALID SETTINGS", settings_error, operation});
    return 0;
  }
  const std::string partner = route.host + ":" + std::to_string(route.port);
  const std::string where = std::string(operation) + " partner " + partner;
  platform::SocketError error;
  // Held locally until the logon is accepted, so each earlier return destroys it and uses up no
  // handle.
  auto connection = std::make_unique<Connection>();
  connection->socket = platform::connect_tcp(route.host, route.port, timeouts->connect_ms, error);
  if (!connection->socket.valid()) {
    const bool late = error.code == platform::kTimedOut;
    record_failure({late ? "RFC_ERROR_TIMEOUT" : "RFC_ERROR_COMMUNICATION", "CONNECT FAILED",
                    late ? "no connection within " + std::to_string(timeouts->connect_ms) +
                               " ms to partner " + partner
                         : error.text + ": partner " + partner + " not reached",
                    where});
    return 0;
  }
  connection->partner = partner;
  connection->call_timeout_ms = timeouts->call_ms;
  const std::string who = " client " + logon.client + " user " + logon.user;
  // The call limit starts only after connecting: with 1000 ms for each, an open may take about
  // 2000 ms.
  const Clock::time_point due = answer_due(timeouts->call_ms);
  if (!protocol::send_frame(connection->socket, protocol::FrameType::Logon,
                            protocol::encode(logon), ms_until(due), error)) {
    record_failure({"RFC_ERROR_COMMUNICATION", "CONNECTION BROKEN",
                    error.text + ": connection broken at the logon, partner " + partner,
                    where});
    return 0;
  }
  protocol::Frame answer;
  const auto status = connection->reader.read(connection->socket, ms_until(due), answer, error);
  protocol::LogonAccepted accepted;
  protocol::LogonRefused refused;
  // The payload is decoded only when the type matches; one that fails to decode falls through to
  // the malformed answer below.
  if (status == protocol::ReadStatus::Ok && answer.type == protocol::FrameType::LogonAccepted &&
      protocol::decode(answer.payload, accepted)) {
    connection->system_id = accepted.system_id;
    const RfcHandle handle = next_handle();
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
  std::string key, state, message;
  read_failure(status == protocol::ReadStatus::Ok ? protocol::ReadStatus::Malformed : status, error,
               partner, timeouts->call_ms, "logon", key, state, message);
  record_failure({key, state, message, where + who});
  return 0;
}

}  // namespace rfc32

extern "C" void RfcEnvironment(const RfcEnvironmentRecord* environment) {
  // Only the handler pointer is kept, not the caller's record; a null record removes the handler.
  rfc32::installed_handler() = environment != nullptr ? environment->error_handler : nullptr;
}

extern "C" RfcHandle RfcOpen(const RfcOpenOptions* options) {
  using namespace rfc32;
  if (options == nullptr) {
    record_failure({"RFC_ERROR_PROGRAM", "INVALID OPTIONS", "no open options given", "RfcOpen"});
    return 0;
  }
  std::string error;
  const auto route = options_route(*options, error);
  if (!route) {
    record_failure({"RFC_ERROR_PROGRAM", "INVALID OPTIONS", error, "RfcOpen"});
    return 0;
  }
  kolvameno::protocol::Logon logon;
  // A std::string must not be built from null, so missing fields become empty. Only user and
  // password lose their padding.
  logon.client = options->client != nullptr ? options->client : "";
  logon.user = without_padding(options->user);
  logon.password = without_padding(options->password);
  logon.language = options->language != nullptr ? options->language : "";
  logon.destination = options->destination != nullptr ? options->destination : "";
  return open_connection(*route, std::move(logon), "RfcOpen");
}

namespace {

// Must run after record_failure, since it copies out the last error. Callers may pass null if they
// want no details.
void fill_error_info(RfcErrorInfo* error_info) {
  if (error_info == nullptr) return;
  *error_info = RfcErrorInfo{};
  RfcLastError(error_info);
}

}  // namespace

extern "C" RfcHandle RfcOpenEx(const char* connect_string, RfcErrorInfo* error_info) {
  using namespace rfc32;
  std::string error;
  const auto fields = parse_connect_string(connect_string != nullptr ? connect_string : "", error);
  if (!fields) {
    record_failure({"RFC_ERROR_PROGRAM", "INVALID CONNECT STRING", error, "RfcOpenEx"});
    fill_error_info(error_info);
    return 0;
  }
  const std::string where = "RfcOpenEx destination " + fields->destination;
  std::string state;
  const auto entry = look_up_destination(fields->destination, state, error);
  if (!entry) {
    record_failure({"RFC_ERROR_CONFIGURATION", state, error, where});
    fill_error_info(error_info);
    return 0;
  }
  const auto route = destination_route(*entry, error);
  if (!route) {
    record_failure({"RFC_ERROR_CONFIGURATION", "INVALID DESTINATION", error, where});
    fill_error_info(error_info);
    return 0;
  }
  kolvameno::protocol::Logon logon;
  logon.client = fields->client;
  logon.user = without_padding(fields->user.c_str());
  logon.password = without_padding(fields->password.c_str());
  logon.language = fields->language;
  logon.destination = fields->destination;
  const RfcHandle handle = open_connection(*route, std::move(logon), "RfcOpenEx");
  // open_connection has already recorded the failure; on success the caller's record is left
  // untouched.
  if (handle == 0) fill_error_info(error_info);
  return handle;
}

extern "C" void RfcClose(RfcHandle handle) {
  using namespace rfc32;
  if (handle != 0) {
    close_one(handle);
    return;
  }
  // The handles are copied first because close_one erases from the map, which would invalidate the
  // iterator of a loop running over it.
  std::vector<RfcHandle> handles;
  for (const auto& entry : open_connections()) handles.push_back(entry.first);
  for (RfcHandle each : handles) close_one(each);
}
