// RfcCall and RfcReceive: a remote function call on an open connection and its answer.
#include <cstdint>
#include <cstring>
#include <string>

#include "rfc32.h"
#include "rfclib/connections.h"
#include "rfclib/internal_tables.h"
#include "rfclib/last_error.h"
#include "rfclib/structures.h"

namespace rfc32 {

namespace protocol = kolvameno::protocol;
namespace platform = kolvameno::platform;

namespace {

// A list longer than this has lost its terminating entry.
constexpr std::size_t kMaxListEntries = 10000;

// The exception text of the last RfcReceive; the caller may read it until the next receive.
std::string& exception_text() {
  // One string serves all connections, so a receive on one handle clears the text that a receive
  // on another handed out.
  static std::string text;
  return text;
}

// With length 3, "MATNR" gives "MAT"; with length 10, "AB" and its terminator give "AB". The scan
// tests the length before it reads a byte, so a name that fills its field needs no terminator.
std::string name_of(const char* name, unsigned int length) {
  // A length of 0 means the name is terminated; otherwise it is at most `length` long.
  if (length == 0) return name;
  std::size_t n = 0;
  while (n < length && name[n] != '\0') ++n;
  return std::string(name, n);
}

// For a call the caller got wrong: the connection stays as it was and the error handler is not
// called from here. RfcCall uses it only before sending, so after a wrong parameter a corrected
// call can follow on the same connection.
int misuse(const char* operation, const std::string& message) {
  set_last_error({"RFC_ERROR_PROGRAM", "INVALID CALL", message, operation});
  return RFC_FAILURE;
}

// A connection that cannot go on: the failure is recorded and the error handler told. The
// handler may end the process, or close every connection (so `connection` is not used
// after it).
int connection_failed(Connection& connection, const std::string& key, const std::string& status,
                      const std::string& message, const char* operation) {
  break_connection(connection, key, status, message, operation);
  if (RfcErrorHandler handler = error_handler()) handler(operation);
  return RFC_FAILURE;
}

// Answers the use of a connection that failed earlier, without touching its socket. The texts are
// built before the handler runs, since the handler may close the connection.
int broken_before(Connection& connection, const char* operation) {
  record_failure({"RFC_ERROR_COMMUNICATION", "CONNECTION BROKEN",
                  "connection broken already, partner " + connection.partner,
                  std::string(operation) + " partner " + connection.partner});
  if (RfcErrorHandler handler = error_handler()) handler(operation);
  return RFC_FAILURE;
}

// On false, `error` says why and `value` is only partly filled. A null value passes only with
// length 0 and is sent as an empty value, except for an integer, which must be 4 bytes.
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
    // Copied bytewise, as the caller's pointer need not be aligned for an integer; encode_int then
    // gives the bytes one order whatever the host's own.
    std::int32_t number;
    std::memcpy(&number, parameter.value, 4);
    value.bytes = protocol::encode_int(number);
  } else {
    value.bytes.assign(static_cast<const char*>(parameter.value), parameter.length);
  }
  return true;
}

// The table must be known to be open before its line length and lines are read. A line_type of 0
// sends it with an empty structure name and no elements.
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
    table.elements = structure->elements;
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
    // "42" in a field of 5 becomes "00042"; "123456" in a field of 4 keeps its last digits,
    // "3456".
    std::memcpy(field + parameter.length - n, value.bytes.data() + value.bytes.size() - n, n);
  } else {
    // Other values are left-aligned: "AB" in a field of 4 gets two blanks after it, and a longer
    // value loses its end. No terminator is written.
    std::memcpy(field, value.bytes.data(), n);
    std::memset(field + n, ' ', parameter.length - n);
  }
}

}  // namespace

}  // namespace rfc32

// Checks and encodes the whole call first, so a bad parameter or table sends nothing. RFC_OK means
// that the call has gone out, not that it was answered: RfcReceive must fetch the result before
// the next RfcCall on this connection.
extern "C" int RfcCall(RfcHandle handle, const char* function, const RfcParameter* exporting,
                       RfcTable* tables) {
  using namespace rfc32;
  Connection* connection = find_connection(handle);
  if (connection == nullptr) return misuse("RfcCall", "no open connection with this handle");
  if (connection->broken) return broken_before(*connection, "RfcCall");
  if (function == nullptr || *function == '\0') return misuse("RfcCall", "no function named");
  if (!connection->pending_call.empty())
    return misuse("RfcCall", "the call before still waits for RfcReceive");

  protocol::Call call;
  call.function = function;
  std::string error;
  for (std::size_t i = 0; exporting != nullptr && exporting[i].name != nullptr; ++i) {
    // 10000 entries (0 to 9999) pass if the terminating one, with a null name, stands at index
    // 10000; another named entry there is refused.
    if (i == kMaxListEntries) return misuse("RfcCall", "the exporting list has no end");
    protocol::Value value;
    if (!encode_value(exporting[i], value, error)) return misuse("RfcCall", error);
    call.exporting.push_back(std::move(value));
  }
  for (std::size_t i = 0; tables != nullptr && tables[i].name != nullptr; ++i) {
    if (i == kMaxListEntries) return misuse("RfcCall", "the table list has no end");
    protocol::Table table;
    if (!encode_table(tables[i], table, error)) return misuse("RfcCall", error);
    call.tables.push_back(std::move(table));
  }
  const std::string payload = protocol::encode(call);
  if (payload.size() > protocol::kMaxPayloadBytes)
    return misuse("RfcCall", "the call is larger than 4 MiB");

  platform::SocketError socket_error;
  // The time limit starts only now, so encoding a large call does not use it up.
  connection->call_due = answer_due(connection->call_timeout_ms);
  if (!protocol::send_frame(connection->socket, protocol::FrameType::Call, payload,
                            ms_until(connection->call_due), socket_error)) {
    // Part of the frame may already be with the partner, so the connection is given up in either
    // case; a timeout only gets its own key and text.
    const bool late = socket_error.code == platform::kTimedOut;
    return connection_failed(
        *connection, late ? "RFC_ERROR_TIMEOUT" : "RFC_ERROR_COMMUNICATION",
        late ? "NO ANSWER" : "CONNECTION BROKEN",
        late ? "call not taken within " + std::to_string(connection->call_timeout_ms) +
                   " ms by partner " + connection->partner
             : socket_error.text + ": connection broken at the call, partner " +
                   connection->partner,
        "RfcCall");
  }
  // Set only once the frame is sent. The name was checked not to be empty, so an empty
  // `pending_call` means that no answer is due.
  connection->pending_call = call.function;
  return RFC_OK;
}

// Returns the system's own return code, or RFC_FAILURE when no usable answer came. Fields and
// tables are filled whatever code the answer carries, and those it does not name keep what they
// held.
extern "C" int RfcReceive(RfcHandle handle, RfcParameter* importing, RfcTable* tables,
                          char** exception) {
  using namespace rfc32;
  // Cleared ahead of the checks, so that an early return leaves the caller an empty text and not
  // the last exception's.
  exception_text().clear();
  if (exception != nullptr) *exception = exception_text().data();
  Connection* connection = find_connection(handle);
  if (connection == nullptr) return misuse("RfcReceive", "no open connection with this handle");
  if (connection->broken) return broken_before(*connection, "RfcReceive");
  if (connection->pending_call.empty()) return misuse("RfcReceive", "no call to receive");

  protocol::Frame frame;
  platform::SocketError socket_error;
  // Due within the call timeout of RfcCall's send: the two share one time limit.
  const auto status = connection->reader.read(connection->socket, ms_until(connection->call_due),
                                              frame, socket_error);
  protocol::Result result;
  if (status != protocol::ReadStatus::Ok || frame.type != protocol::FrameType::Result ||
      !protocol::decode(frame.payload, result)) {
    const std::string& partner = connection->partner;
    const std::string& function = connection->pending_call;
    switch (status) {
      case protocol::ReadStatus::TimedOut:
        return connection_failed(*connection, "RFC_ERROR_TIMEOUT", "NO ANSWER",
                                 "no answer to " + function + " within " +
                                     std::to_string(connection->call_timeout_ms) +
                                     " ms from partner " + partner,
                                 "RfcReceive");
      case protocol::ReadStatus::Closed:
        return connection_failed(*connection, "RFC_ERROR_COMMUNICATION", "CONNECTION CLOSED",
                                 "connection closed during " + function + " by partner " + partner,
                                 "RfcReceive");
      // Ok comes here when a whole frame arrived but was of another type, or was a Result that did
      // not decode.
      case protocol::ReadStatus::Ok:
      case protocol::ReadStatus::Malformed:
        return connection_failed(*connection, "RFC_ERROR_PROTOCOL", "MALFORMED ANSWER",
                                 "malformed answer to " + function + " from partner " + partner,
                                 "RfcReceive");
      default:
        return connection_failed(*connection, "RFC_ERROR_COMMUNICATION", "CONNECTION BROKEN",
                                 socket_error.text + ": connection broken during " +
                                     function + ", partner " + partner,
                                 "RfcReceive");
    }
  }
  // Copied because `pending_call` is cleared next while the texts below still name the function.
  // The call now counts as answered, so unless a table breaks the connection below, RfcCall
  // accepts the next one even after an exception.
  const std::string function = connection->pending_call;
  connection->pending_call.clear();

  // The tables first: a line length that does not fit is a broken answer, and nothing of it
  // is stored then.
  for (std::size_t i = 0; tables != nullptr && tables[i].name != nullptr && i < 10000; ++i) {
    const std::string name = name_of(tables[i].name, tables[i].name_length);
    if (!table_alive(tables[i].table)) continue;  // not the caller's table any more: left out
    for (const protocol::Table& answer : result.tables) {
      if (answer.name != name) continue;
      if (answer.line_length != table_line_length(tables[i].table))
        return connection_failed(*connection, "RFC_ERROR_PROTOCOL", "MALFORMED ANSWER",
                                 "lines of table " + name +
                                     " that do not fit it, from partner " + connection->partner,
                                 "RfcReceive");
    }
  }
  for (std::size_t i = 0; tables != nullptr && tables[i].name != nullptr && i < 10000; ++i) {
    const std::string name = name_of(tables[i].name, tables[i].name_length);
    for (const protocol::Table& answer : result.tables)
      if (answer.name == name) replace_lines(tables[i].table, answer.lines);
  }
  for (std::size_t i = 0; importing != nullptr && importing[i].name != nullptr && i < 10000; ++i) {
    const std::string name = name_of(importing[i].name, importing[i].name_length);
    // A name that occurs twice in the answer is stored twice, and each store fills the whole
    // field, so the last one stands.
    for (const protocol::Value& value : result.importing)
      if (value.name == name) store_value(importing[i], value);
  }

  const std::string where = "RfcReceive partner " + connection->partner + " function " + function;
  // A failure or exception that the system reports is recorded but does not go through
  // connection_failed, unlike the broken answers above.
  switch (result.code) {
    case RFC_OK:
      break;
    case RFC_FAILURE:
      // The text of a plain failure goes only into the recorded error; `exception` stays an empty
      // string.
      record_failure({"RFC_ERROR_SYSTEM_FAILURE", "RFC FAILURE",
                      result.text.empty() ? function + " failed" : result.text, where});
      break;
    case RFC_EXCEPTION:
      // The caller gets the bare exception text, while the record wraps it in a sentence and has
      // separate wording for an empty one.
      exception_text() = result.text;
      record_failure({"RFC_ERROR_EXCEPTION", "EXCEPTION RAISED",
                      result.text.empty() ? "exception without text raised by " + function
                                          : "exception " + result.text + " raised by " + function,
                      where});
      break;
    case RFC_SYS_EXCEPTION:
      exception_text() = result.text;
      record_failure({"RFC_ERROR_SYSTEM_FAILURE", "SYSTEM EXCEPTION RAISED",
                      result.text.empty() ? "system exception without text in " + function
                                          : "system exception " + result.text + " in " + function,
                      where});
      break;
    default:
      // A code outside the cases above is still returned as it came, so callers must be ready for
      // other values.
      record_failure({"RFC_ERROR_UNKNOWN", "OTHER RETURN CODE",
                      "return code " + std::to_string(result.code) + " from " + function, where});
      break;
  }
  // Taken anew, as an assignment above may have moved the string's storage, and the pointer set at
  // the start would then no longer hold.
  if (exception != nullptr) *exception = exception_text().data();
  return result.code;
}
