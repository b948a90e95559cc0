// The simulated systems, as a configuration file describes them (docs/sapsim.md).
//
//   # comment lines begin with '#' or ';'
//   [system PRD]
//   port = 0                      ; 0: a free port
//   logon = 100 MONITOR secret    ; client, user, password (as often as needed)
//   logon-delay-ms = 20
//   call-delay-ms = 150
//   logoff-delay-ms = 10
//
//   [transaction PRD SU01]        ; '*' instead of the code: every code not listed
//   outcome = success
//   subrc = 0
//   message = S 00 344 SAPMSYST | 0020
//
//   [message-server PRD]          ; load-balanced logon to system PRD
//   port = 0
//   group = SPACE PRD QAS         ; logon group SPACE: served by the systems PRD and QAS
//
// The passwords are test data of a simulator, not secrets.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sapsim {

struct Logon {
  std::string client;
  std::string user;  // upper-cased
  std::string password;
};

// A message the system returns in L_ERRORS.
struct Message {
  std::string type;    // MSGTYP: S, I, W, E, A
  std::string id;      // MSGID
  std::string number;  // MSGNR
  std::vector<std::string> variables;  // MSGV1 to MSGV4
};

enum class OutcomeKind {
  Success,          // return code 0 with SUBRC and messages
  Failure,          // return code 1 (RFC failure) with the system's message
  Exception,        // return code 2 with the exception text
  SystemException,  // return code 3 with the exception text
  ReturnCode,       // another return code
  AbapMessage,      // return code 3: the call ended in an ABAP message (type E, A or X)
  Drop,             // the connection is closed instead of an answer
  Silent,           // no answer ever
};

struct Outcome {
  OutcomeKind kind = OutcomeKind::Success;
  std::int32_t subrc = 0;
  std::vector<Message> messages;
  std::string text;            // failure message, exception text or the ABAP message's text
  std::int32_t return_code = 0;  // ReturnCode
  Message abap_message;        // AbapMessage: type, ID and number (no variables)
  std::optional<int> call_delay_ms;  // overrides the system's call delay
};

struct SystemConfig {
  std::string id;          // e.g. "PRD"
  std::uint16_t port = 0;  // 0: a free port
  std::vector<Logon> logons;
  int logon_delay_ms = 0;
  int call_delay_ms = 0;
  int logoff_delay_ms = 0;
  std::map<std::string, Outcome> transactions;  // by transaction code in capitals
  Outcome default_outcome;                      // for codes not listed

  // The outcome for a transaction code (compared in capitals, trailing blanks dropped).
  const Outcome& outcome_for(std::string_view transaction_code) const;
};

// A logon group of a message server and the systems that serve it, in their order.
struct LogonGroup {
  std::string name;  // in capitals
  std::vector<std::string> systems;
};

// A message server: it hands a client that asks for a logon group of its system the group's
// system with the fewest sessions at that moment (the first of them on a tie).
struct MessageServerConfig {
  std::string id;          // the system ID it answers for
  std::uint16_t port = 0;  // 0: a free port
  std::vector<LogonGroup> groups;
};

struct Config {
  std::vector<SystemConfig> systems;  // in the order of the file
  std::vector<MessageServerConfig> message_servers;
};

// What is wrong with a configuration, and where.
struct ConfigError {
  int line = 0;  // 0: the file as a whole
  std::string message;
};

// Reads a configuration text; nothing, with `error`, when it is not valid. Lines may end in
// CR LF; a UTF-8 byte-order mark in front is skipped; a text saved as UTF-16 is refused as a
// whole (line 0, "saved as UTF-16; save it as ANSI").
std::optional<Config> parse_config(std::string_view text, ConfigError& error);

// A configuration file is read whole, up to this size; a larger one is refused.
inline constexpr std::uint64_t kConfigFileLimit = 4u << 20;

// The longest delay accepted (ten minutes).
inline constexpr int kMaxDelayMs = 600000;

}  // namespace sapsim
