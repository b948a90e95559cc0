/*
 * Opens connections, runs calls over them and closes them, speaking the library's own protocol to
 * the other side. Opening finds the host and port, connects, logs on and only then registers the
 * handle. A call sends the container's values and tables in one frame, waits for one answer and
 * writes the result back into the same container. A failure that ends the conversation marks the
 * connection closed; the object itself stays until close_connection frees it.
 */
#include "session.h"

#include <ctime>

#include "base/ascii.h"
#include "rfclib/protocol/group_query.h"
#include "rfclib/protocol/logon_frame.h"
#include "rfclib/protocol/messages.h"

namespace standin {

namespace platform = kolvameno::platform;
namespace protocol = kolvameno::protocol;

namespace {

// The SDK's own bound on making a connection; answers are waited for without end.
constexpr int kConnectLimitMs = 10000;
// Passed as the limit where a wait may last as long as the other side needs, as with the answer to
// a call.
constexpr int kNoLimit = -1;

// A reference, not a copy: the password is read this way too.
const std::string& parameter(const Parameters& parameters, std::string_view name) {
  // A missing parameter reads as an empty string. The string is static because a reference to it
  // is returned; the callers therefore cannot tell a missing parameter from an empty one.
  static const std::string none;
  for (const auto& [key, value] : parameters)
    if (kolvameno::equals_ignoring_case(key, name)) return value;
  return none;
}

bool port_number(const std::string& text, std::uint16_t& port) {
  // At most five digits keep std::stoi within range. "65535" passes, "0" and "65536" are refused,
  // and `port` is written only on success.
  if (text.empty() || text.size() > 5) return false;
  for (char c : text)
    if (!kolvameno::is_digit(c)) return false;
  const int value = std::stoi(text);
  if (value < 1 || value > 65535) return false;
  port = static_cast<std::uint16_t>(value);
  return true;
}

// The SDK's multi-line network report around the line that says what failed.
std::string network_report(const std::string& what, const std::string& detail) {
  char time[32] = "";
  const std::time_t now = std::time(nullptr);
  std::strftime(time, sizeof time, "%a %b %d %H:%M:%S %Y", std::gmtime(&now));
  return "\nLOCATION    CPIC (TCP/IP) on local host with Unicode\nERROR       " + what +
         "\nTIME        " + time + "\nRELEASE     753\nCOMPONENT   NI (network interface)\n"
         "VERSION     40\nRC          -10\nMODULE      nixxi.cpp\nLINE        3286\nDETAIL      " +
         detail + "\nCOUNTER     1\n";
}

// The common path for network failures: `what` says what failed and `detail` which network step,
// and both end up in the report that becomes the message.
void communication_failure(ErrorInfo* error, const std::string& what, const std::string& detail) {
  fill_error(error, RcCommunicationFailure, GroupCommunication, "RFC_COMMUNICATION_FAILURE",
             network_report(what, detail));
}

// Where the connection goes: a message server's choice, a gateway, or host and system
// number. False, with `error`, when there is nowhere to go.
bool route(const Parameters& parameters, std::string& host, std::uint16_t& port,
           ErrorInfo* error) {
  const std::string mshost = parameter(parameters, "MSHOST");
  // The order decides when several ways are given: MSHOST wins over the gateway, and the gateway
  // over ASHOST.
  if (!mshost.empty()) {
    std::string system_id = parameter(parameters, "SYSID");
    if (system_id.empty()) system_id = parameter(parameters, "R3NAME");
    const std::string service = parameter(parameters, "MSSERV");
    std::uint16_t ms_port = 0;
    // MSSERV has to be a port number, as service names are not looked up. With MSSERV missing and
    // SYSID "ABC", the error names the service "sapmsABC".
    if (!port_number(service, ms_port)) {
      const std::string name = service.empty() ? "sapms" + system_id : service;
      communication_failure(error, "service '" + name + "' unknown", "NiSrvLGetServNo");
      return false;
    }
    const auto outcome = protocol::ask_message_server(
        mshost, ms_port, {system_id, parameter(parameters, "GROUP")}, kConnectLimitMs);
    using Status = protocol::GroupQueryOutcome::Status;
    if (outcome.status == Status::Found) {
      host = outcome.server.host;
      port = outcome.server.port;
      return true;
    }
    const std::string partner = mshost + ":" + service;
    // A message server that answered with a refusal has its own text passed on; otherwise the
    // server counts as not reached and the socket's error is given.
    if (outcome.status == Status::Refused)
      communication_failure(error, outcome.refusal.message, "LgIGroup");
    else
      communication_failure(error, "partner '" + partner + "' not reached",
                            "NiPConnect2: " + outcome.error.text);
    return false;
  }
  const std::string gwhost = parameter(parameters, "GWHOST");
  const std::string gwserv = parameter(parameters, "GWSERV");
  // Both are needed; with only one of them the route falls through to ASHOST and SYSNR.
  if (!gwhost.empty() && !gwserv.empty()) {
    host = gwhost;
    // A service name of the form sapgwNN is turned into a port without a lookup: "sapgw42" gives
    // 3300 + 42 = 3342. Anything else must be a plain port number.
    const bool named = gwserv.size() == 7 &&
                       kolvameno::equals_ignoring_case(gwserv.substr(0, 5), "sapgw") &&
                       kolvameno::is_digit(gwserv[5]) && kolvameno::is_digit(gwserv[6]);
    if (named) return port_number(std::to_string(3300 + std::stoi(gwserv.substr(5))), port);
    if (port_number(gwserv, port)) return true;
    communication_failure(error, "service '" + gwserv + "' unknown", "NiSrvLGetServNo");
    return false;
  }
  host = parameter(parameters, "ASHOST");
  if (host.empty()) {
    fill_error(error, RcInvalidParameter, GroupExternalRuntime, "RFC_INVALID_PARAMETER",
               "Parameter ASHOST, GWHOST, MSHOST or PORT is missing.");
    return false;
  }
  const std::string sysnr = parameter(parameters, "SYSNR");
  // Exactly two digits are required, so "0" is refused and "00" gives port 3300. The check also
  // guarantees that std::stoi below gets a number.
  if (sysnr.size() != 2 || !kolvameno::is_digit(sysnr[0]) || !kolvameno::is_digit(sysnr[1])) {
    fill_error(error, RcInvalidParameter, GroupExternalRuntime, "RFC_INVALID_PARAMETER",
               "Parameter SYSNR has an invalid value: '" + sysnr + "'");
    return false;
  }
  port = static_cast<std::uint16_t>(3300 + std::stoi(sysnr));
  return true;
}

// The type's code in the protocol; whatever is neither NUM nor INT goes out as 0, the code of
// CHAR.
int code_of(int type) { return type == TypeNum ? 6 : type == TypeInt ? 8 : 0; }

// The rows of a table as the protocol carries them: lines of the structure's 1-byte length.
protocol::Table table_of(const std::string& name, const DataContainer& table) {
  protocol::Table sent;
  sent.name = name;
  sent.line_length = table.line->nuc_length;
  sent.structure = table.line->name;
  for (const Field& field : table.line->fields)
    sent.elements.push_back({field.name, static_cast<std::uint32_t>(code_of(field.type)),
                             field.nuc_length, 0, field.nuc_offset});
  for (const Row& row : table.rows) {
    // Each line starts as blanks, so gaps between fields and fields missing from the row are sent
    // as blanks.
    std::string line(sent.line_length, ' ');
    for (const Field& field : table.line->fields) {
      const auto value = row.find(field.name);
      if (value == row.end()) continue;
      // narrow gives one byte per character, so the cut keeps the replacement within the field and
      // the line at its length. A value "AB" for a field of 5 at offset 10 fills bytes 10 and 11
      // and leaves the other three blank.
      const std::string text = narrow(value->second).substr(0, field.nuc_length);
      line.replace(field.nuc_offset, text.size(), text);
    }
    sent.lines += line;
  }
  sent.line_count = static_cast<std::uint32_t>(table.rows.size());
  return sent;
}

// The lines of an answer's table as rows of `table`; false when they do not fit its line.
bool take_rows(DataContainer& table, const protocol::Table& answer) {
  // Checked before anything is cleared, so a table that does not fit keeps its old rows.
  if (answer.line_length != table.line->nuc_length) return false;
  table.rows.clear();
  // The old position means nothing among new rows; the caller has to use RfcMoveTo before reading
  // fields.
  table.cursor = -1;
  for (std::uint32_t i = 0; i < answer.line_count; ++i) {
    const std::string_view line(answer.lines.data() + static_cast<std::size_t>(i) * answer.line_length,
                                answer.line_length);
    Row row;
    for (const Field& field : table.line->fields)
      row[field.name] = widen(line.substr(field.nuc_offset, field.nuc_length));
    table.rows.push_back(std::move(row));
  }
  return true;
}

void take_values(DataContainer& function, const protocol::Result& result) {
  for (const protocol::Value& value : result.importing) {
    const Parameter* parameter = function.description->find(value.name);
    // Values with unknown names are skipped, and so are pure inputs, which an answer must not
    // change.
    if (parameter == nullptr || parameter->direction == Import) continue;
    if (parameter->type == TypeInt) {
      function.integers[parameter->name] = protocol::decode_int(value.bytes);
    } else {
      // Cut and then padded, so that the stored text has the full field length whatever the answer
      // carried.
      std::u16string text = widen(value.bytes.substr(0, parameter->nuc_length));
      text.resize(parameter->nuc_length, u' ');
      function.texts[parameter->name] = std::move(text);
    }
  }
}

}  // namespace

// Returns a registered handle, or null with the error record filled. Until the logon is accepted a
// unique_ptr holds the connection, so every early return frees it and no handle to a half-open
// connection gets into the registry.
Connection* open_connection(const Parameters& parameters, ErrorInfo* error) {
  std::string host;
  std::uint16_t port = 0;
  if (!route(parameters, host, port, error)) return nullptr;
  auto connection = std::make_unique<Connection>();
  connection->partner = host + ":" + std::to_string(port);
  platform::SocketError socket_error;
  connection->socket = platform::connect_tcp(host, port, kConnectLimitMs, socket_error);
  if (!connection->socket.valid()) {
    communication_failure(error, "partner '" + connection->partner + "' not reached",
                          "NiPConnect2: " + socket_error.text);
    return nullptr;
  }
  protocol::Logon logon;
  logon.client = parameter(parameters, "CLIENT");
  logon.user = parameter(parameters, "USER");
  logon.password = parameter(parameters, "PASSWD");
  logon.language = parameter(parameters, "LANG");
  protocol::Frame answer;
  const bool sent = protocol::send_logon(connection->socket, logon, kConnectLimitMs, socket_error);
  // Nothing is read if sending failed; the status then stands for the failure, and the last report
  // below tells the two cases apart by `sent`.
  const auto status = sent ? connection->reader.read(connection->socket, kNoLimit, answer, socket_error)
                           : protocol::ReadStatus::Failed;
  protocol::LogonAccepted accepted;
  protocol::LogonRefused refused;
  if (status == protocol::ReadStatus::Ok && answer.type == protocol::FrameType::LogonAccepted &&
      protocol::decode(answer.payload, accepted)) {
    // Ownership passes to the caller here, and only close_connection gives the memory back.
    Connection* opened = connection.release();
    add_live(opened);
    return opened;
  }
  // Only a refusal with this key is a logon failure. A refusal for another reason, a frame of
  // another type or one that cannot be decoded is reported below as a broken connection.
  if (status == protocol::ReadStatus::Ok && answer.type == protocol::FrameType::LogonRefused &&
      protocol::decode(answer.payload, refused) && refused.key == "RFC_ERROR_LOGON_FAILURE") {
    fill_error(error, RcLogonFailure, GroupLogon, "RFC_LOGON_FAILURE", refused.message);
    return nullptr;
  }
  communication_failure(error, "connection to partner '" + connection->partner + "' broken",
                        sent ? "logon not answered" : "NiPWrite: " + socket_error.text);
  return nullptr;
}

// Sends the call, waits for the answer and turns its code into a return code. Every path but
// success fills the error record, which RfcInvoke relies on.
int invoke(Connection& connection, DataContainer& function, ErrorInfo* error) {
  // An earlier failure closed the socket, but the handle is still live, so the caller gets a
  // communication failure and not an invalid handle.
  if (connection.closed) {
    communication_failure(error, "connection to partner '" + connection.partner + "' broken",
                          "connection closed before");
    return RcCommunicationFailure;
  }
  protocol::Call call;
  call.function = function.description->name;
  for (const Parameter& parameter : function.description->parameters) {
    // Tables travel with their present rows in every call. Export parameters are not sent at all,
    // since their values come only from the answer.
    if (parameter.direction == Tables) {
      call.tables.push_back(table_of(parameter.name, *function.tables.at(parameter.name)));
    } else if (parameter.direction == Import || parameter.direction == Changing) {
      if (parameter.type == TypeInt) {
        const auto value = function.integers.find(parameter.name);
        // The name is seen from the caller's side: what the function imports is what the caller
        // exports.
        call.exporting.push_back({parameter.name, 8,
                                  protocol::encode_int(value != function.integers.end() ? value->second : 0)});
      } else {
        const auto value = function.texts.find(parameter.name);
        std::string text = value != function.texts.end() ? narrow(value->second) : std::string();
        text.resize(parameter.nuc_length, ' ');
        call.exporting.push_back({parameter.name, static_cast<std::uint32_t>(code_of(parameter.type)), text});
      }
    }
  }
  platform::SocketError socket_error;
  protocol::Frame answer;
  protocol::Result result;
  const bool sent = protocol::send_frame(connection.socket, protocol::FrameType::Call,
                                         protocol::encode(call), kNoLimit, socket_error);
  const auto status = sent ? connection.reader.read(connection.socket, kNoLimit, answer, socket_error)
                           : protocol::ReadStatus::Failed;
  if (status != protocol::ReadStatus::Ok || answer.type != protocol::FrameType::Result ||
      !protocol::decode(answer.payload, result)) {
    // Without a usable answer the connection cannot go on, so it is marked closed before the
    // socket is shut; later calls then fail at the check above and close_connection sends no
    // logoff.
    connection.closed = true;
    connection.socket.close();
    communication_failure(error, "connection to partner '" + connection.partner + "' broken",
                          status == protocol::ReadStatus::Closed ? "NiRead: connection closed"
                                                                 : "NiRead: " + socket_error.text);
    return RcCommunicationFailure;
  }
  switch (result.code) {
    case 0:
      take_values(function, result);
      // Tables the function does not have are skipped. One whose line length differs from the
      // declared one ends the connection, as the two sides disagree on its structure.
      for (const protocol::Table& table : result.tables) {
        const auto mine = function.tables.find(table.name);
        if (mine != function.tables.end() && !take_rows(*mine->second, table)) {
          connection.closed = true;
          connection.socket.close();
          communication_failure(error, "connection to partner '" + connection.partner + "' broken",
                                "lines of table " + table.name + " do not fit it");
          return RcCommunicationFailure;
        }
      }
      return RcOk;
    // Codes 1 and 2 report a failed call but leave the connection open, so the next call can use
    // it.
    case 1:
      fill_error(error, RcExternalFailure, GroupExternalRuntime, "RFC_EXTERNAL_FAILURE", result.text);
      return RcExternalFailure;
    case 2:
      // The text of the answer becomes the key here, not the message: the caller tells exceptions
      // apart by it.
      fill_error(error, RcAbapException, GroupAbapApplication, result.text, " Number:000");
      return RcAbapException;
    case 3:
      // Both end the system's side of the connection.
      connection.closed = true;
      connection.socket.close();
      // With message details the failure is an ABAP message, and its class, type and number go
      // into their own fields; without them it is a runtime failure with the text alone.
      if (result.message) {
        fill_error(error, RcAbapMessage, GroupAbapRuntime, result.text, result.text,
                   result.message->id, result.message->type, result.message->number);
        return RcAbapMessage;
      }
      fill_error(error, RcAbapRuntimeFailure, GroupAbapRuntime, result.text, result.text);
      return RcAbapRuntimeFailure;
    // An unknown code leaves the connection open, and the number is put into the message.
    default:
      fill_error(error, RcUnknownError, GroupExternalRuntime, "RFC_UNKNOWN_ERROR",
                 "return code " + std::to_string(result.code));
      return RcUnknownError;
  }
}

// Takes the handle out of the registry first, so that it no longer counts as live while the logoff
// is under way. The connection is freed whether or not the logoff succeeds.
void close_connection(Connection* connection) {
  remove_live(connection);
  // A connection already marked closed has no open socket left, so it is freed without a logoff.
  if (!connection->closed) {
    platform::SocketError error;
    protocol::Frame answer;
    if (protocol::send_frame(connection->socket, protocol::FrameType::Logoff, {}, kConnectLimitMs,
                             error))
      connection->reader.read(connection->socket, kNoLimit, answer, error);
  }
  delete connection;
}

}  // namespace standin
