/*
 * Parses a configuration text into a Config in two stages: parse_config feeds Parser::line one
 * line at a time, then calls finish. A section header opens an entry and sets in_, which decides
 * the method that takes the settings after it. What a line or its section can prove wrong is
 * refused at once; references from one section to another wait for finish, so sections may stand
 * in any order. The first failure ends the parse with its line and message in the caller's
 * ConfigError. SystemConfig::outcome_for later looks up what was stored.
 */
#include "sapsim/config.h"

#include <algorithm>
#include <charconv>
#include <set>

#include "base/ascii.h"
#include "base/key_value.h"
#include "base/text_encoding.h"
#include "base/visible_text.h"

namespace sapsim {

namespace {

using kolvameno::trim_blanks;
using kolvameno::upper_cased;

constexpr std::string_view kBlanks = " \t";

// The words are views into `text`, which must outlive them. Runs of blanks count as one separator,
// so no word is ever empty.
std::vector<std::string_view> words(std::string_view text) {
  std::vector<std::string_view> result;
  std::size_t at = 0;
  while ((at = text.find_first_not_of(kBlanks, at)) != std::string_view::npos) {
    // The last word has no blank after it: find_first_of then gives npos, which min brings down to
    // the end of the text.
    const auto end = std::min(text.find_first_of(kBlanks, at), text.size());
    result.push_back(text.substr(at, end - at));
    at = end;
  }
  return result;
}

// The first word of `text` and what follows it (trimmed).
std::pair<std::string_view, std::string_view> split_word(std::string_view text) {
  text = trim_blanks(text);
  const auto end = std::min(text.find_first_of(kBlanks), text.size());
  return {text.substr(0, end), trim_blanks(text.substr(end))};
}

// Succeeds only when the whole text is a number within low and high; otherwise `value` keeps what
// it had.
template <typename Number>
bool parse_number(std::string_view text, Number low, Number high, Number& value) {
  Number parsed{};
  const char* end = text.data() + text.size();
  const auto [stop, problem] = std::from_chars(text.data(), end, parsed);
  // from_chars stops at the first character that does not fit, so "20ms" parses as 20 with `stop`
  // at the "m" and is refused here. A number too large for the type comes back as a problem, not
  // wrapped.
  if (text.empty() || problem != std::errc() || stop != end || parsed < low || parsed > high)
    return false;
  value = parsed;
  return true;
}

// Expects the ID in capitals already. The size is tested first, so id[0] exists; "PRD" passes,
// "3RD" and "PR" do not.
bool valid_system_id(const std::string& id) {
  return id.size() == 3 && kolvameno::is_letter(id[0]) &&
         std::all_of(id.begin(), id.end(), [](char c) {
           // isalnum is undefined for a negative char, hence the cast for bytes above 127.
           return std::isalnum(static_cast<unsigned char>(c)) != 0;
         });
}

// True for an empty text as well, so callers check the length themselves.
bool all_digits(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return kolvameno::is_digit(c); });
}

// The parse of one file: where it is and what it has found so far.
class Parser {
 public:
  explicit Parser(ConfigError& error) : error_(error) {}

  bool line(const kolvameno::KeyValueLine& read);
  std::optional<Config> finish();

 private:
  // What a message quotes of the file is shown visibly: a bad byte never reaches the
  // console as itself (the fixed words are plain ASCII, which stays as it is).
  bool fail(const std::string& message) {
    // The result is always false, which lets a caller refuse a line with a single `return
    // fail(...)`. The line reported is line_, so that has to be set beforehand.
    error_ = ConfigError{line_, kolvameno::visible_text(message)};
    return false;
  }
  bool section(std::string_view header);
  bool system_setting(const std::string& key, std::string_view value);
  bool message_server_setting(const std::string& key, std::string_view value);
  bool port(std::string_view value, std::uint16_t& target);
  bool system_id(std::string_view word, std::string& id);
  bool transaction_setting(const std::string& key, std::string_view value);
  bool outcome(std::string_view value, Outcome& target);
  bool message(std::string_view value, Message& target);
  bool once(const std::string& key);
  bool delay(std::string_view value, int& target);

  // A transaction section as read, held back until finish because the section of its system may
  // come later in the file.
  struct PendingTransaction {
    int line = 0;
    std::string system;
    std::string code;  // "*" for the default
    Outcome outcome;
    bool has_outcome_details = false;  // subrc or message given
  };

  ConfigError& error_;
  int line_ = 0;
  bool repeated_ = false;  // the key of the line was given before in its section
  Config config_;
  std::vector<PendingTransaction> transactions_;
  // The kind of the section being read. The setting methods write to the last entry of the
  // matching list, so section() must add the entry before it sets this.
  enum class In { Nothing, System, Transaction, MessageServer } in_ = In::Nothing;
};

// Asked only after the keys that may repeat (logon, group, message) have been dealt with.
bool Parser::once(const std::string& key) {
  if (repeated_) return fail("\"" + key + "\" is given twice in this section");
  return true;
}

bool Parser::delay(std::string_view value, int& target) {
  if (!parse_number(value, 0, kMaxDelayMs, target))
    return fail("a delay is a whole number of milliseconds from 0 to " +
                std::to_string(kMaxDelayMs) + ", not \"" + std::string(value) + "\"");
  return true;
}

bool Parser::port(std::string_view value, std::uint16_t& target) {
  // The bounds are the full range of the type, so a value such as 70000 is already refused by
  // from_chars as out of range.
  if (!parse_number<std::uint16_t>(value, 0, 65535, target))
    return fail("a port is a number from 0 to 65535, not \"" + std::string(value) + "\"");
  return true;
}

bool Parser::system_id(std::string_view word, std::string& id) {
  // `id` is set even when the word is refused; the message quotes the word as it was written.
  id = upper_cased(word);
  if (valid_system_id(id)) return true;
  return fail("a system ID is 3 letters or digits beginning with a letter, not \"" +
              std::string(word) + "\"");
}

// Opens the entry that the following settings fill. Duplicates are looked for before anything is
// added, and on names in capitals, so [system prd] after [SYSTEM PRD] is refused. A known section
// name with the wrong number of words falls through to the general message at the end.
bool Parser::section(std::string_view header) {
  const auto parts = words(header);
  std::string id;
  if (parts.size() == 2 && upper_cased(parts[0]) == "MESSAGE-SERVER") {
    if (!system_id(parts[1], id)) return false;
    for (const MessageServerConfig& known : config_.message_servers)
      if (known.id == id) return fail("the message server of " + id + " is configured twice");
    config_.message_servers.push_back(MessageServerConfig{});
    config_.message_servers.back().id = id;
    in_ = In::MessageServer;
    return true;
  }
  if (parts.size() == 2 && upper_cased(parts[0]) == "SYSTEM") {
    if (!system_id(parts[1], id)) return false;
    for (const SystemConfig& known : config_.systems)
      if (known.id == id) return fail("system " + id + " is configured twice");
    config_.systems.push_back(SystemConfig{});
    config_.systems.back().id = id;
    in_ = In::System;
    return true;
  }
  if (parts.size() == 3 && upper_cased(parts[0]) == "TRANSACTION") {
    if (!system_id(parts[1], id)) return false;
    const std::string code = upper_cased(parts[2]);
    if (code.size() > 20) return fail("a transaction code has at most 20 characters");
    // The pair of system and code must be unique; the same code may be configured for several
    // systems. "*" is treated here like a code, so a second default for a system is refused too.
    for (const PendingTransaction& known : transactions_)
      if (known.system == id && known.code == code)
        return fail("transaction " + code + " of system " + id + " is configured twice");
    transactions_.push_back(PendingTransaction{line_, id, code, {}, false});
    in_ = In::Transaction;
    return true;
  }
  return fail("a section is [system SID], [transaction SID CODE] or [message-server SID], not [" +
              std::string(header) + "]");
}

bool Parser::system_setting(const std::string& key, std::string_view value) {
  SystemConfig& system = config_.systems.back();
  // Handled ahead of once(), since a system may have several logons.
  if (key == "logon") {
    const auto parts = split_word(value);
    const auto rest = split_word(parts.second);
    const std::string_view client = parts.first;
    const std::string_view user = rest.first;
    // The password is all that follows the user, so blanks inside it are kept: "100 monitor my
    // secret" gives the user MONITOR and the password "my secret". Its letter case is kept too.
    const std::string_view password = rest.second;
    if (client.empty() || user.empty() || password.empty())
      return fail("a logon is: client user password");
    if (client.size() != 3 || !all_digits(client))
      return fail("a client is 3 digits, not \"" + std::string(client) + "\"");
    if (user.size() > 12) return fail("a user has at most 12 characters");
    system.logons.push_back(Logon{std::string(client), upper_cased(user), std::string(password)});
    return true;
  }
  if (!once(key)) return false;
  if (key == "port") return port(value, system.port);
  if (key == "logon-delay-ms") return delay(value, system.logon_delay_ms);
  if (key == "call-delay-ms") return delay(value, system.call_delay_ms);
  if (key == "logoff-delay-ms") return delay(value, system.logoff_delay_ms);
  return fail("unknown setting \"" + key + "\" of a system");
}

bool Parser::message_server_setting(const std::string& key, std::string_view value) {
  MessageServerConfig& server = config_.message_servers.back();
  // A server may have several groups, so this key also comes before once(); the group names are
  // compared instead.
  if (key == "group") {
    const auto parts = words(value);
    if (parts.size() < 2) return fail("a group is: name, then the systems that serve it");
    const std::string name = upper_cased(parts[0]);
    if (name.size() > 20) return fail("a logon group's name has at most 20 characters");
    for (const LogonGroup& known : server.groups)
      if (known.name == name) return fail("logon group " + name + " is given twice");
    LogonGroup group{name, {}};
    // The systems keep the order of the line. Whether they exist is checked in finish, as their
    // sections may still follow.
    for (std::size_t i = 1; i < parts.size(); ++i) group.systems.push_back(upper_cased(parts[i]));
    server.groups.push_back(std::move(group));
    return true;
  }
  if (!once(key)) return false;
  if (key == "port") return port(value, server.port);
  return fail("unknown setting \"" + key + "\" of a message server");
}

// The first word chooses the kind and the rest is read as that kind needs. On failure `target` may
// be partly filled, which does no harm because the parse ends there.
bool Parser::outcome(std::string_view value, Outcome& target) {
  const auto [word, rest] = split_word(value);
  const std::string kind = upper_cased(word);
  // Kinds that take no text demand an empty rest, so "success now" drops through to the refusal at
  // the end.
  if (kind == "SUCCESS" && rest.empty()) {
    target.kind = OutcomeKind::Success;
  } else if (kind == "FAILURE") {
    target.kind = OutcomeKind::Failure;
    // Only a failure gets a default text; an exception given without one keeps an empty text.
    target.text = rest.empty() ? "System failure" : std::string(rest);
  } else if (kind == "EXCEPTION") {
    target.kind = OutcomeKind::Exception;
    target.text = std::string(rest);
  } else if (kind == "SYSTEM-EXCEPTION") {
    target.kind = OutcomeKind::SystemException;
    target.text = std::string(rest);
  } else if (kind == "RETURN-CODE") {
    target.kind = OutcomeKind::ReturnCode;
    if (!parse_number<std::int32_t>(rest, INT32_MIN, INT32_MAX, target.return_code))
      return fail("return-code needs a whole number, not \"" + std::string(rest) + "\"");
  } else if (kind == "ABAP-MESSAGE") {
    target.kind = OutcomeKind::AbapMessage;
    // Each split takes one word off the front: "E 00 344 No entry" gives type E, ID 00, number 344
    // and the text "No entry".
    const auto [type, after_type] = split_word(rest);
    const auto [id, after_id] = split_word(after_type);
    const auto [number, text] = split_word(after_id);
    // The size test has to come first: it guarantees a character for [0]. The type may be given in
    // small letters.
    if (type.size() != 1 || std::string_view("EAX").find(upper_cased(type)[0]) == std::string_view::npos)
      return fail("an ABAP message that ends a call has the type E, A or X");
    if (id.empty() || id.size() > 20) return fail("a message ID has 1 to 20 characters");
    if (number.empty() || number.size() > 3 || !all_digits(number))
      return fail("a message number has 1 to 3 digits");
    if (text.empty()) return fail("abap-message needs its text after type, ID and number");
    target.abap_message.type = upper_cased(type);
    target.abap_message.id = upper_cased(id);
    target.abap_message.number = std::string(number);
    target.text = std::string(text);
  } else if (kind == "DROP" && rest.empty()) {
    target.kind = OutcomeKind::Drop;
  } else if (kind == "SILENT" && rest.empty()) {
    target.kind = OutcomeKind::Silent;
  } else {
    return fail("an outcome is success, failure [TEXT], exception [TEXT], system-exception "
                "[TEXT], abap-message TYPE ID NUMBER TEXT, return-code N, drop or silent, not \"" +
                std::string(value) + "\"");
  }
  return true;
}

// Splits off type, ID and number, then cuts what remains at each bar: "S 00 344 SAPMSYST | 0020"
// gives the variables "SAPMSYST" and "0020".
bool Parser::message(std::string_view value, Message& target) {
  const auto [type, after_type] = split_word(value);
  const auto [id, after_id] = split_word(after_type);
  const auto [number, variables] = split_word(after_id);
  if (type.size() != 1 || std::string_view("SIWEAX").find(upper_cased(type)[0]) == std::string_view::npos)
    return fail("a message begins with its type S, I, W, E, A or X");
  if (id.empty() || id.size() > 20) return fail("a message ID has 1 to 20 characters");
  if (number.empty() || number.size() > 3 || !all_digits(number))
    return fail("a message number has 1 to 3 digits");
  target.type = upper_cased(type);
  target.id = upper_cased(id);
  target.number = std::string(number);
  // Without this test the loop would store one empty variable for a message that has none.
  if (!variables.empty()) {
    std::size_t at = 0;
    for (;;) {
      const auto bar = variables.find('|', at);
      // An empty piece is stored as well, so variables keep their positions: "A || C" gives "A",
      // "" and "C". With no bar left, the length npos takes the rest.
      const auto piece = trim_blanks(variables.substr(at, bar == std::string_view::npos ? bar : bar - at));
      if (piece.size() > 100) return fail("a message variable has at most 100 characters");
      target.variables.emplace_back(piece);
      if (bar == std::string_view::npos) break;
      at = bar + 1;
    }
    // Counted after the cut, so four bars, which make five pieces, are refused even when some
    // pieces are empty.
    if (target.variables.size() > 4) return fail("a message has at most 4 variables");
  }
  return true;
}

bool Parser::transaction_setting(const std::string& key, std::string_view value) {
  PendingTransaction& transaction = transactions_.back();
  if (key == "message") {
    // Parsed into a local first, so that only a complete message joins the list, in the order of
    // the file.
    Message parsed;
    if (!message(value, parsed)) return false;
    transaction.outcome.messages.push_back(std::move(parsed));
    transaction.has_outcome_details = true;
    return true;
  }
  if (!once(key)) return false;
  if (key == "outcome") return outcome(value, transaction.outcome);
  if (key == "subrc") {
    // Whether subrc fits the outcome cannot be told yet, as the outcome line may follow; the flag
    // leaves that to finish.
    transaction.has_outcome_details = true;
    if (!parse_number<std::int32_t>(value, INT32_MIN, INT32_MAX, transaction.outcome.subrc))
      return fail("subrc is a whole number, not \"" + std::string(value) + "\"");
    return true;
  }
  if (key == "call-delay-ms") {
    int ms = 0;
    if (!delay(value, ms)) return false;
    // Stored only when the key is given: an explicit 0 overrides the delay of the system, while an
    // absent key leaves the optional empty.
    transaction.outcome.call_delay_ms = ms;
    return true;
  }
  return fail("unknown setting \"" + key + "\" of a transaction");
}

bool Parser::line(const kolvameno::KeyValueLine& read) {
  // Both members are set before anything else because fail() reads line_ and once() reads
  // repeated_.
  line_ = read.number;
  repeated_ = read.repeated;
  if (read.kind == kolvameno::LineKind::Section) {
    const std::string_view text = read.text;
    if (text.back() != ']') return fail("a section header ends with ']'");
    // Cuts off the two brackets: of the 12 characters of "[system PRD]" the 10 between them
    // remain.
    return section(text.substr(1, text.size() - 2));
  }
  if (read.kind == kolvameno::LineKind::Malformed) return fail("a setting is written key = value");
  // The setting methods compare with names in small letters, so "Port" and "port" are the same
  // key.
  const std::string key = kolvameno::lower_cased(read.key);
  const std::string_view value = read.value;
  switch (in_) {
    case In::System: return system_setting(key, value);
    case In::Transaction: return transaction_setting(key, value);
    case In::MessageServer: return message_server_setting(key, value);
    case In::Nothing: break;
  }
  return fail("a setting before the first section");
}

// Makes the checks that need the whole file, then moves each transaction into its system. To be
// called once, after the last line, since it moves the contents out of the parser.
std::optional<Config> Parser::finish() {
  if (config_.systems.empty()) {
    error_ = ConfigError{0, "no system is configured"};
    return std::nullopt;
  }
  std::set<std::uint16_t> ports;
  // Systems and message servers share one list, because a port may not be used by both either.
  std::vector<std::uint16_t> wanted;
  for (const SystemConfig& system : config_.systems) wanted.push_back(system.port);
  for (const MessageServerConfig& server : config_.message_servers) wanted.push_back(server.port);
  for (std::uint16_t port : wanted) {
    // Any number of entries may ask for a free port, so 0 is left out of the comparison. insert
    // reports false for a port already in the set.
    if (port != 0 && !ports.insert(port).second) {
      error_ = ConfigError{0, "port " + std::to_string(port) + " is given twice"};
      return std::nullopt;
    }
  }
  for (const MessageServerConfig& server : config_.message_servers) {
    for (const LogonGroup& group : server.groups) {
      for (const std::string& id : group.systems) {
        // A plain comparison is enough, as both IDs were put in capitals when read.
        const bool known = std::any_of(config_.systems.begin(), config_.systems.end(),
                                       [&](const SystemConfig& s) { return s.id == id; });
        if (!known) {
          error_ = ConfigError{0, "logon group " + group.name + " of message server " +
                                      server.id + " names system " + id +
                                      ", which is not configured"};
          return std::nullopt;
        }
      }
    }
  }
  for (PendingTransaction& transaction : transactions_) {
    // Makes fail() report the header line of this transaction instead of the last line of the
    // file.
    line_ = transaction.line;
    auto system = std::find_if(config_.systems.begin(), config_.systems.end(),
                               [&](const SystemConfig& s) { return s.id == transaction.system; });
    if (system == config_.systems.end()) {
      fail("transaction " + transaction.code + " belongs to system " + transaction.system +
           ", which is not configured");
      return std::nullopt;
    }
    // The kind is Success unless an outcome line changed it, so a section with only subrc or
    // messages passes, whichever order its lines had.
    if (transaction.has_outcome_details && transaction.outcome.kind != OutcomeKind::Success) {
      fail("subrc and message go with the outcome success only");
      return std::nullopt;
    }
    // "*" never enters the map: it replaces the outcome that outcome_for falls back to.
    if (transaction.code == "*")
      system->default_outcome = std::move(transaction.outcome);
    else
      system->transactions[transaction.code] = std::move(transaction.outcome);
  }
  // config_ is a member, so without the move the return would copy it.
  return std::move(config_);
}

}  // namespace

// The reference points into this SystemConfig and is valid only as long as the stored outcome is.
const Outcome& SystemConfig::outcome_for(std::string_view transaction_code) const {
  const auto end = transaction_code.find_last_not_of(' ');
  // A code of blanks alone gives npos and becomes empty. No section can configure an empty code,
  // so it gets the default outcome.
  const std::string code = upper_cased(transaction_code.substr(0, end == std::string_view::npos ? 0 : end + 1));
  const auto found = transactions.find(code);
  return found != transactions.end() ? found->second : default_outcome;
}

std::optional<Config> parse_config(std::string_view text, ConfigError& error) {
  // Tested before any line is read, so that such a file gets one clear message instead of an error
  // about its first line.
  if (kolvameno::saved_as_utf16(text)) {
    error = ConfigError{0, std::string(kolvameno::kUtf16Advice)};
    return std::nullopt;
  }
  Parser parser(error);
  // Keys in any letter case; a key given twice in a section is refused where a setting may
  // be given once only.
  constexpr kolvameno::KeyValueFormat kFormat{.comment_marks = "#;",
                                              .key_case = kolvameno::KeyCase::Any,
                                              .repeated_keys = kolvameno::RepeatedKeys::Marked,
                                              .sections = true};
  kolvameno::KeyValueReader reader(text, kFormat);
  while (const std::optional<kolvameno::KeyValueLine> line = reader.next()) {
    // parser.line has filled `error` through the reference it was built with, so returning nothing
    // is enough.
    if (!parser.line(*line)) return std::nullopt;
  }
  return parser.finish();
}

}  // namespace sapsim
