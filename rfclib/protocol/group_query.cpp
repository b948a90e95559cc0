/*
 * Asks a message server one question over a connection opened for it: connect, send a GroupQuery
 * frame, read one frame back. The deadline is fixed before connecting, so each later step gets
 * only the time still left. The outcome starts as NoAnswer and changes only when connecting fails
 * or a usable answer arrives.
 */
#include "rfclib/protocol/group_query.h"

#include <chrono>

namespace kolvameno::protocol {

namespace {

using Clock = std::chrono::steady_clock;

// Rounded up, so 0.3 ms left still waits 1 ms; past the deadline it gives 0, since FrameReader
// takes a negative limit as no limit.
int ms_until(Clock::time_point due) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(due - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

}  // namespace

GroupQueryOutcome ask_message_server(const std::string& host, std::uint16_t port,
                                     const GroupQuery& query, int timeout_ms) {
  const Clock::time_point due = Clock::now() + std::chrono::milliseconds(timeout_ms);
  GroupQueryOutcome outcome;
  platform::Socket socket = platform::connect_tcp(host, port, timeout_ms, outcome.error);
  if (!socket.valid()) {
    outcome.status = GroupQueryOutcome::Status::NotReached;
    return outcome;
  }
  if (!send_frame(socket, FrameType::GroupQuery, encode(query), ms_until(due), outcome.error)) {
    outcome.read_status = outcome.error.code == platform::kTimedOut ? ReadStatus::TimedOut
                                                                     : ReadStatus::Failed;
    return outcome;
  }
  FrameReader reader;
  Frame answer;
  outcome.read_status = reader.read(socket, ms_until(due), answer, outcome.error);
  if (outcome.read_status != ReadStatus::Ok) return outcome;
  if (answer.type == FrameType::GroupServer && decode(answer.payload, outcome.server)) {
    outcome.status = GroupQueryOutcome::Status::Found;
  } else if (answer.type == FrameType::LogonRefused && decode(answer.payload, outcome.refusal)) {
    outcome.status = GroupQueryOutcome::Status::Refused;
  }
  return outcome;
}

}  // namespace kolvameno::protocol
