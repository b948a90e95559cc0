#include "sapsim/transaction_call.h"

#include <algorithm>

namespace sapsim {

namespace protocol = kolvameno::protocol;

namespace {

constexpr std::uint32_t kTypeChar = 0;
constexpr std::uint32_t kTypeNum = 6;

// Writes `value` into the element's place of `line`: character text left-aligned and cut,
// numeric text right-aligned with leading zeros. Other types, and elements that do not lie
// inside the line, are left blank.
void put_field(std::string& line, const protocol::Element& element, std::string_view value) {
  if (static_cast<std::uint64_t>(element.offset) + element.length > line.size()) return;
  const std::size_t length = element.length;
  if (element.type == kTypeChar) {
    const std::size_t n = std::min(value.size(), length);
    line.replace(element.offset, n, value.substr(0, n));
  } else if (element.type == kTypeNum) {
    const std::size_t n = std::min(value.size(), length);
    std::string field(length - n, '0');
    field.append(value.substr(value.size() - n));
    line.replace(element.offset, length, field);
  }
}

std::string message_line(const protocol::Table& table, const Message& message,
                         std::string_view code, std::string_view language) {
  std::string line(table.line_length, ' ');
  for (const protocol::Element& element : table.elements) {
    const std::string& name = element.name;
    std::string_view value;
    if (name == "TCODE") value = code;
    else if (name == "MSGTYP") value = message.type;
    else if (name == "MSGSPRA") value = language.substr(0, 1);
    else if (name == "MSGID") value = message.id;
    else if (name == "MSGNR") value = message.number;
    else if (name.size() == 5 && name.compare(0, 4, "MSGV") == 0 && name[4] >= '1' && name[4] <= '4') {
      const std::size_t index = static_cast<std::size_t>(name[4] - '1');
      if (index < message.variables.size()) value = message.variables[index];
    }
    if (!value.empty()) put_field(line, element, value);
  }
  return line;
}

// The bytes of table lines the answer would carry: L_ERRORS with a line per message, the
// others as they came. Counted before anything is built, since the line length is the
// caller's choice: 4 GiB lines for two messages must cost nothing but this sum.
std::uint64_t answer_line_bytes(const protocol::Call& call, const Outcome& outcome) {
  std::uint64_t bytes = 0;
  for (const protocol::Table& sent : call.tables) {
    if (sent.name == "L_ERRORS" && sent.line_length > 0)
      bytes += std::uint64_t{sent.line_length} * outcome.messages.size();
    else
      bytes += sent.lines.size();
  }
  return bytes;
}

// The call's tables as they go back: L_ERRORS with the messages, the others as they came.
std::vector<protocol::Table> answer_tables(const protocol::Call& call, const Outcome& outcome,
                                           std::string_view code, std::string_view language) {
  std::vector<protocol::Table> tables;
  tables.reserve(call.tables.size());
  for (const protocol::Table& sent : call.tables) {
    protocol::Table table;
    table.name = sent.name;
    table.line_length = sent.line_length;
    if (sent.name == "L_ERRORS" && sent.line_length > 0) {
      for (const Message& message : outcome.messages)
        table.lines += message_line(sent, message, code, language);
      table.line_count = static_cast<std::uint32_t>(outcome.messages.size());
    } else {
      table.line_count = sent.line_count;
      table.lines = sent.lines;
    }
    tables.push_back(std::move(table));
  }
  return tables;
}

}  // namespace

std::string transaction_code_of(const protocol::Call& call) {
  for (const protocol::Value& value : call.exporting) {
    if (value.name != "TCODE") continue;
    std::string code = value.bytes;
    const auto end = code.find_last_not_of(' ');
    code.erase(end == std::string::npos ? 0 : end + 1);
    return code;
  }
  return {};
}

std::uint64_t answer_line_bytes(const SystemConfig& system, const protocol::Call& call) {
  if (call.function != "RFC_CALL_TRANSACTION_USING") return 0;
  const Outcome& outcome = system.outcome_for(transaction_code_of(call));
  return outcome.kind == OutcomeKind::Success ? answer_line_bytes(call, outcome) : 0;
}

CallAnswer answer_call(const SystemConfig& system, const protocol::Call& call,
                       std::string_view language) {
  CallAnswer answer;
  answer.delay_ms = system.call_delay_ms;
  if (call.function == "RFC_PING") return answer;
  if (call.function != "RFC_CALL_TRANSACTION_USING") {
    answer.result.code = 3;
    answer.result.text = "FU_NOT_FOUND";
    return answer;
  }
  const std::string code = transaction_code_of(call);
  const Outcome& outcome = system.outcome_for(code);
  if (outcome.call_delay_ms) answer.delay_ms = *outcome.call_delay_ms;
  protocol::Result& result = answer.result;
  switch (outcome.kind) {
    case OutcomeKind::Success:
      if (answer_line_bytes(call, outcome) > kMaxAnswerLineBytes) {
        // What a system short of memory does: the call ends in a system exception.
        result.code = 3;
        result.text = "RESULT_TOO_LARGE";
        break;
      }
      result.code = 0;
      result.importing.push_back({"SUBRC", 8, protocol::encode_int(outcome.subrc)});
      result.tables = answer_tables(call, outcome, code, language);
      break;
    case OutcomeKind::Failure: result.code = 1; result.text = outcome.text; break;
    case OutcomeKind::Exception: result.code = 2; result.text = outcome.text; break;
    case OutcomeKind::SystemException: result.code = 3; result.text = outcome.text; break;
    case OutcomeKind::AbapMessage:
      result.code = 3;
      result.text = outcome.text;
      result.message = protocol::AbapMessage{outcome.abap_message.type, outcome.abap_message.id,
                                             outcome.abap_message.number};
      break;
    case OutcomeKind::ReturnCode: result.code = outcome.return_code; break;
    case OutcomeKind::Drop: answer.action = CallAnswer::Action::Drop; break;
    case OutcomeKind::Silent: answer.action = CallAnswer::Action::Silent; break;
  }
  return answer;
}

}  // namespace sapsim
