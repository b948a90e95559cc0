// The remote call on a connection of the simulator backend: the call sent in one frame, and
// its answer.
#include <cstdint>
#include <cstring>

#include "rfclib/core/error_texts.h"
#include "rfclib/simulator/connection.h"
#include "rfclib/simulator/read_failure.h"

namespace rfc32::simulator {

namespace protocol = kolvameno::protocol;
namespace platform = kolvameno::platform;

namespace {

protocol::Call encode_call(const CallRequest& request) {
  protocol::Call call;
  call.function = request.function;
  for (const ExportingValue& value : request.exporting) {
    std::string bytes = value.bytes;
    if (value.field.type == RFC_TYPE_INT) {
      std::int32_t number;
      std::memcpy(&number, bytes.data(), 4);
      bytes = protocol::encode_int(number);
    }
    call.exporting.push_back({value.field.name, value.field.type, std::move(bytes)});
  }
  for (const CallTable& entry : request.tables) {
    protocol::Table table;
    table.name = entry.name;
    table.line_length = entry.line_length;
    if (entry.line != nullptr) {
      table.structure = entry.line->name;
      for (const StructureElement& element : entry.line->elements)
        table.elements.push_back(
            {element.name, element.type, element.length, element.decimals, element.offset});
    }
    table.lines = entry.lines;
    table.line_count = static_cast<std::uint32_t>(table.lines.size() / table.line_length);
    call.tables.push_back(std::move(table));
  }
  return call;
}

// An importing value as the caller wants it: an integer from its form on the wire into the
// 4 bytes of a native int, text as it came.
std::string value_for(const Field& wanted, const std::string& bytes) {
  if (wanted.type != RFC_TYPE_INT) return bytes;
  const std::int32_t number = protocol::decode_int(bytes);
  return std::string(reinterpret_cast<const char*>(&number), sizeof number);
}

}  // namespace

Expected<void> SimulatorConnection::send(const CallRequest& call) {
  const std::string payload = protocol::encode(encode_call(call));
  if (payload.size() > protocol::kMaxPayloadBytes)
    return call_refused("RfcCall", "the call is larger than 4 MiB");
  platform::SocketError error;
  call_due_ = answer_due(call_timeout_ms_);
  if (protocol::send_frame(socket_, protocol::FrameType::Call, payload, ms_until(call_due_),
                           error))
    return {};
  lose();
  if (error.code == platform::kTimedOut)
    return call_not_taken(call_timeout_ms_, partner(), where("RfcCall"));
  return broken_at(error.text, "the call", partner(), where("RfcCall"));
}

Answer SimulatorConnection::receive(const CallRequest& call, const std::vector<Field>& importing) {
  protocol::Frame frame;
  platform::SocketError error;
  // Due within the call timeout of RfcCall's send: the two share one time limit.
  const auto status = reader_.read(socket_, ms_until(call_due_), frame, error);
  protocol::Result result;
  if (status != protocol::ReadStatus::Ok || frame.type != protocol::FrameType::Result ||
      !protocol::decode(frame.payload, result)) {
    lose();
    return failed_answer(read_failure(status, error, partner(), call_timeout_ms_, call.function,
                                      where("RfcReceive")),
                         true);
  }
  // Lines of a table the call sent that are not of its lines' length: the answer is broken,
  // and nothing of it is stored.
  for (const protocol::Table& table : result.tables)
    for (const CallTable& sent : call.tables)
      if (table.name == sent.name && table.line_length != sent.line_length) {
        lose();
        return failed_answer(misfit_lines(table.name, partner(), where("RfcReceive")), true);
      }

  Answer answer;
  answer.code = result.code;
  if (result.code == RFC_EXCEPTION || result.code == RFC_SYS_EXCEPTION)
    answer.exception = result.text;
  if (result.code != RFC_OK)
    answer.failure = *outcome_error(call.function, result.code, result.text,
                                    where("RfcReceive") + " function " + call.function);
  for (const Field& wanted : importing)
    for (const protocol::Value& value : result.importing)
      if (value.name == wanted.name)
        answer.importing.push_back({wanted.name, value_for(wanted, value.bytes)});
  for (protocol::Table& table : result.tables)
    answer.tables.push_back({std::move(table.name), table.line_length, std::move(table.lines)});
  return answer;
}

}  // namespace rfc32::simulator
