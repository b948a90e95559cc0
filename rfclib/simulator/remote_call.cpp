#include "rfclib/simulator/remote_call.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "rfclib/core/call_outcome.h"
#include "rfclib/core/error_handler.h"
#include "rfclib/core/internal_tables.h"
#include "rfclib/core/last_error.h"
#include "rfclib/core/parameter_lists.h"
#include "rfclib/protocol/messages.h"
#include "rfclib/simulator/connections.h"
#include "rfclib/simulator/read_failure.h"
#include "rfclib/core/structures.h"

namespace rfc32::simulator {

namespace protocol = kolvameno::protocol;
namespace platform = kolvameno::platform;

namespace {

// The exception text of the last RfcReceive; the caller may read it until the next receive.
std::string& exception_text() {
  static std::string text;
  return text;
}

// A connection that cannot go on: the failure is recorded and the error handler told. The
// handler may end the process, or close every connection (so `connection` is not used
// after it).
int connection_failed(Connection& connection, ErrorRecord failure, const char* operation) {
  break_connection(connection, std::move(failure), operation);
  tell_error_handler(operation);
  return RFC_FAILURE;
}

bool encode_value(const RfcParameter& parameter, protocol::Value& value, std::string& error) {
  value.name = name_of(parameter.name, parameter.name_length);
  value.type = parameter.type;
  if (parameter.length > 0 && parameter.value == nullptr) {
    error = "parameter " + value.name + " has no value";
    return false;
  }
  if (parameter.type == RFC_TYPE_INT) {
    if (parameter.length != 4) {
      error = "integer parameter " + value.name + " must be 4 bytes";
      return false;
    }
    std::int32_t number;
    std::memcpy(&number, parameter.value, 4);
    value.bytes = protocol::encode_int(number);
  } else {
    value.bytes.assign(static_cast<const char*>(parameter.value), parameter.length);
  }
  return true;
}

bool encode_table(const RfcTable& entry, protocol::Table& table, std::string& error) {
  table.name = name_of(entry.name, entry.name_length);
  if (!table_alive(entry.table)) {
    error = "table " + table.name + " is no open internal table";
    return false;
  }
  table.line_length = table_line_length(entry.table);
  if (entry.line_type != 0) {
    const Structure* structure = find_structure(entry.line_type);
    if (structure == nullptr) {
      error = "table " + table.name + " names a structure that is not installed";
      return false;
    }
    table.structure = structure->name;
    for (const StructureElement& element : structure->elements)
      table.elements.push_back(
          {element.name, element.type, element.length, element.decimals, element.offset});
  }
  table.lines = std::string(table_lines(entry.table));
  table.line_count = static_cast<std::uint32_t>(table.lines.size() / table.line_length);
  return true;
}

// Puts an importing value the system sent into the caller's field.
void store_value(const RfcParameter& parameter, const protocol::Value& value) {
  if (parameter.value == nullptr || parameter.length == 0) return;
  char* field = static_cast<char*>(parameter.value);
  if (parameter.type == RFC_TYPE_INT && parameter.length == 4) {
    const std::int32_t number = protocol::decode_int(value.bytes);
    std::memcpy(field, &number, 4);
    return;
  }
  const std::size_t n = value.bytes.size() < parameter.length ? value.bytes.size() : parameter.length;
  if (parameter.type == RFC_TYPE_NUM) {
    // Numeric text is right-aligned with leading zeros.
    std::memset(field, '0', parameter.length - n);
    std::memcpy(field + parameter.length - n, value.bytes.data() + value.bytes.size() - n, n);
  } else {
    std::memcpy(field, value.bytes.data(), n);
    std::memset(field + n, ' ', parameter.length - n);
  }
}

// The four phases of a receive, in their order.

// 1. Waits for the answer to the pending call. False when none came: the connection is
// broken then, the failure recorded and the error handler told.
bool await_answer(Connection& connection, protocol::Result& result) {
  protocol::Frame frame;
  platform::SocketError socket_error;
  // Due within the call timeout of RfcCall's send: the two share one time limit.
  const auto status =
      connection.reader.read(connection.socket, ms_until(connection.call_due), frame, socket_error);
  if (status == protocol::ReadStatus::Ok && frame.type == protocol::FrameType::Result &&
      protocol::decode(frame.payload, result))
    return true;
  connection_failed(connection,
                    read_failure(status, socket_error, connection.partner,
                                 connection.call_timeout_ms, connection.pending_call),
                    "RfcReceive");
  return false;
}

// 2. Whether the lines of every table the system sent back fit the caller's table of that
// name. When one does not, the answer is broken and nothing of it is stored.
bool answer_fits_tables(Connection& connection, const protocol::Result& result,
                        const RfcTable* tables) {
  for (std::size_t i = 0; tables != nullptr && tables[i].name != nullptr && i < kMaxListEntries;
       ++i) {
    if (!table_alive(tables[i].table)) continue;  // not the caller's table any more: left out
    const std::string name = name_of(tables[i].name, tables[i].name_length);
    for (const protocol::Table& answer : result.tables) {
      if (answer.name == name && answer.line_length != table_line_length(tables[i].table)) {
        connection_failed(connection,
                          {"RFC_ERROR_PROTOCOL", "MALFORMED ANSWER",
                           "lines of table " + name + " that do not fit it, from partner " +
                               connection.partner,
                           ""},
                          "RfcReceive");
        return false;
      }
    }
  }
  return true;
}

// 3. The lines of the tables sent back replace the caller's, the importing values go into
// their fields; what the system did not send is left as it is.
void store_answer(const protocol::Result& result, RfcParameter* importing, RfcTable* tables) {
  for (std::size_t i = 0; tables != nullptr && tables[i].name != nullptr && i < kMaxListEntries;
       ++i) {
    const std::string name = name_of(tables[i].name, tables[i].name_length);
    for (const protocol::Table& answer : result.tables)
      if (answer.name == name) replace_lines(tables[i].table, answer.lines);
  }
  for (std::size_t i = 0;
       importing != nullptr && importing[i].name != nullptr && i < kMaxListEntries; ++i) {
    const std::string name = name_of(importing[i].name, importing[i].name_length);
    for (const protocol::Value& value : result.importing)
      if (value.name == name) store_value(importing[i], value);
  }
}

// 4. The return code as the caller gets it, its exception text, and the last error and trace
// block of an outcome other than RFC_OK.
int record_outcome(const Connection& connection, const std::string& function,
                   const protocol::Result& result, char** exception) {
  const bool has_exception = result.code == RFC_EXCEPTION || result.code == RFC_SYS_EXCEPTION;
  exception_text() = has_exception ? result.text : std::string();
  if (auto failure = outcome_error(function, result.code, result.text,
                                   "RfcReceive partner " + connection.partner + " function " +
                                       function))
    record_failure(std::move(*failure));
  if (exception != nullptr) *exception = exception_text().data();
  return result.code;
}

}  // namespace

int send_call(RfcHandle handle, const char* function, const RfcParameter* exporting,
              RfcTable* tables) {
  Connection* connection = find_connection(handle);
  if (connection == nullptr) return refuse_call("RfcCall", "no open connection with this handle");
  if (connection->broken) return refuse_broken_connection(connection->partner, "RfcCall");
  if (function == nullptr || *function == '\0') return refuse_call("RfcCall", "no function named");
  if (!connection->pending_call.empty())
    return refuse_call("RfcCall", "the call before still waits for RfcReceive");

  protocol::Call call;
  call.function = function;
  std::string error;
  for (std::size_t i = 0; exporting != nullptr && exporting[i].name != nullptr; ++i) {
    if (i == kMaxListEntries) return refuse_call("RfcCall", "the exporting list has no end");
    protocol::Value value;
    if (!encode_value(exporting[i], value, error)) return refuse_call("RfcCall", error);
    call.exporting.push_back(std::move(value));
  }
  for (std::size_t i = 0; tables != nullptr && tables[i].name != nullptr; ++i) {
    if (i == kMaxListEntries) return refuse_call("RfcCall", "the table list has no end");
    protocol::Table table;
    if (!encode_table(tables[i], table, error)) return refuse_call("RfcCall", error);
    call.tables.push_back(std::move(table));
  }
  const std::string payload = protocol::encode(call);
  if (payload.size() > protocol::kMaxPayloadBytes)
    return refuse_call("RfcCall", "the call is larger than 4 MiB");

  platform::SocketError socket_error;
  connection->call_due = answer_due(connection->call_timeout_ms);
  if (!protocol::send_frame(connection->socket, protocol::FrameType::Call, payload,
                            ms_until(connection->call_due), socket_error)) {
    const bool late = socket_error.code == platform::kTimedOut;
    return connection_failed(
        *connection,
        {late ? "RFC_ERROR_TIMEOUT" : "RFC_ERROR_COMMUNICATION",
         late ? "NO ANSWER" : "CONNECTION BROKEN",
         late ? "call not taken within " + std::to_string(connection->call_timeout_ms) +
                    " ms by partner " + connection->partner
              : socket_error.text + ": connection broken at the call, partner " +
                    connection->partner,
         ""},
        "RfcCall");
  }
  connection->pending_call = call.function;
  return RFC_OK;
}

int receive_answer(RfcHandle handle, RfcParameter* importing, RfcTable* tables, char** exception) {
  Connection* connection = find_connection(handle);
  if (connection == nullptr)
    return refuse_call("RfcReceive", "no open connection with this handle");
  if (connection->broken) return refuse_broken_connection(connection->partner, "RfcReceive");
  if (connection->pending_call.empty()) return refuse_call("RfcReceive", "no call to receive");

  protocol::Result result;
  if (!await_answer(*connection, result)) return RFC_FAILURE;
  const std::string function = connection->pending_call;
  connection->pending_call.clear();
  if (!answer_fits_tables(*connection, result, tables)) return RFC_FAILURE;
  store_answer(result, importing, tables);
  return record_outcome(*connection, function, result, exception);
}

}  // namespace rfc32::simulator
