// What the frames carry: the logon, the call of a remote function and its result, and the
// question to a message server.
// Each message has one encoding (encode) and one decoding (decode, false for a payload that
// does not hold exactly that message). See docs/protocol.md.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kolvameno::protocol {

// Sent in the logon; a server refuses a version it does not speak.
inline constexpr std::uint32_t kProtocolVersion = 2;

struct Logon {
  std::uint32_t version = kProtocolVersion;
  std::string client;
  std::string user;      // without blank padding
  std::string password;  // without blank padding
  std::string language;
  std::string destination;
};

struct LogonAccepted {
  std::string system_id;
};

struct LogonRefused {
  std::string key;      // e.g. "RFC_ERROR_LOGON_FAILURE"
  std::string message;  // the system's words
};

// One element of a table's line structure, with its offset resolved.
struct Element {
  std::string name;
  std::uint32_t type = 0;
  std::uint32_t length = 0;
  std::uint32_t decimals = 0;
  std::uint32_t offset = 0;
};

// A parameter value: name, type code and its bytes as they lie in memory (an integer as
// 4 bytes big-endian on the wire, see encode_int()).
struct Value {
  std::string name;
  std::uint32_t type = 0;
  std::string bytes;
};

// A table with its lines (line_count lines of line_length bytes, one after the other). In a
// call it also names its line structure; a result leaves the structure empty.
struct Table {
  std::string name;
  std::uint32_t line_length = 0;
  std::string structure;
  std::vector<Element> elements;
  std::uint32_t line_count = 0;
  std::string lines;
};

struct Call {
  std::string function;
  std::vector<Value> exporting;
  std::vector<Table> tables;
};

// The ABAP message (MESSAGE type E, A or X) that ended a call; its text is the result's.
struct AbapMessage {
  std::string type;    // E, A or X
  std::string id;      // the message class
  std::string number;  // up to 3 digits
};

struct Result {
  std::int32_t code = 0;  // 0 OK, 1 failure, 2 exception, 3 system exception, or another
  std::string text;       // exception text, or the failure's message
  std::vector<Value> importing;
  std::vector<Table> tables;
  std::optional<AbapMessage> message;  // with code 3: the call ended in this ABAP message
};

// To a message server: the system and the logon group (empty: PUBLIC) a client wants a
// server of.
struct GroupQuery {
  std::string system_id;
  std::string group;
};

// The server a message server chose for a group.
struct GroupServer {
  std::string host;
  std::uint16_t port = 0;
};

std::string encode(const Logon& message);
std::string encode(const LogonAccepted& message);
std::string encode(const LogonRefused& message);
std::string encode(const Call& message);
std::string encode(const Result& message);
std::string encode(const GroupQuery& message);
std::string encode(const GroupServer& message);

bool decode(std::string_view payload, Logon& message);
bool decode(std::string_view payload, LogonAccepted& message);
bool decode(std::string_view payload, LogonRefused& message);
bool decode(std::string_view payload, Call& message);
bool decode(std::string_view payload, Result& message);
bool decode(std::string_view payload, GroupQuery& message);
bool decode(std::string_view payload, GroupServer& message);

// A 32-bit integer value as it travels (4 bytes, big-endian), and back; 0 for other sizes.
std::string encode_int(std::int32_t value);
std::int32_t decode_int(std::string_view bytes);

}  // namespace kolvameno::protocol
