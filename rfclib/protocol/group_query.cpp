#include "rfclib/protocol/group_query.h"

namespace kolvameno::protocol {

GroupQueryOutcome ask_message_server(const std::string& host, std::uint16_t port,
                                     const GroupQuery& query, int connect_timeout_ms,
                                     int answer_timeout_ms) {
  GroupQueryOutcome outcome;
  platform::Socket socket = platform::connect_tcp(host, port, connect_timeout_ms, outcome.error);
  if (!socket.valid()) {
    outcome.status = GroupQueryOutcome::Status::NotReached;
    return outcome;
  }
  if (!send_frame(socket, FrameType::GroupQuery, encode(query), answer_timeout_ms,
                  outcome.error)) {
    outcome.read_status = outcome.error.code == platform::kTimedOut ? ReadStatus::TimedOut
                                                                     : ReadStatus::Failed;
    return outcome;
  }
  FrameReader reader;
  Frame answer;
  outcome.read_status = reader.read(socket, answer_timeout_ms, answer, outcome.error);
  if (outcome.read_status != ReadStatus::Ok) return outcome;
  if (answer.type == FrameType::GroupServer && decode(answer.payload, outcome.server)) {
    outcome.status = GroupQueryOutcome::Status::Found;
  } else if (answer.type == FrameType::LogonRefused && decode(answer.payload, outcome.refusal)) {
    outcome.status = GroupQueryOutcome::Status::Refused;
  }
  return outcome;
}

}  // namespace kolvameno::protocol
