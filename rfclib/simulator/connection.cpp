/*
 * Carries out the logon and the logoff of one simulator connection as an exchange of one frame
 * each way. Both fix a deadline before sending and give the read only what the send has left of
 * it. An answer counts only if it was read in full and has the expected type; anything else is
 * recorded as a failure.
 */
#include "rfclib/simulator/connection.h"

#include "rfclib/core/error_texts.h"
#include "rfclib/protocol/logon_frame.h"
#include "rfclib/simulator/read_failure.h"

namespace rfc32::simulator {

namespace protocol = kolvameno::protocol;
namespace platform = kolvameno::platform;

Clock::time_point answer_due(int timeout_ms) {
  return Clock::now() + std::chrono::milliseconds(timeout_ms);
}

int ms_until(Clock::time_point due) {
  // Rounding up keeps a remainder such as 0.3 ms at 1, so the result is 0 only when the deadline
  // has been reached.
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(due - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

SimulatorConnection::SimulatorConnection(std::string partner, platform::Socket socket,
                                         int call_timeout_ms)
    : Connection(std::move(partner)),
      socket_(std::move(socket)),
      call_timeout_ms_(call_timeout_ms) {}

void SimulatorConnection::lose() {
  socket_.close();
  mark_broken();
}

bool SimulatorConnection::log_on(protocol::Logon& logon, const OpenRequest& request) {
  const std::string where = this->where(request.operation);
  const std::string who = logon_status(request, partner());
  platform::SocketError error;
  const Clock::time_point due = answer_due(call_timeout_ms_);
  if (!protocol::send_logon(socket_, logon, ms_until(due), error)) {
    record_failure(broken_at(error.text, "the logon", partner(), where));
    return false;
  }
  protocol::Frame answer;
  const auto status = reader_.read(socket_, ms_until(due), answer, error);
  protocol::LogonAccepted accepted;
  protocol::LogonRefused refused;
  // The type is tested before decoding, so a payload is only decoded as the message its frame
  // claims to be.
  if (status == protocol::ReadStatus::Ok && answer.type == protocol::FrameType::LogonAccepted &&
      protocol::decode(answer.payload, accepted))
    return true;
  if (status == protocol::ReadStatus::Ok && answer.type == protocol::FrameType::LogonRefused &&
      protocol::decode(answer.payload, refused)) {
    record_failure(logon_refused(refused.key, refused.message, who));
    return false;
  }
  // This also takes frames that arrived whole but have another type or do not decode; `status` is
  // then still Ok.
  record_failure(read_failure(status, error, partner(), call_timeout_ms_, "the logon", who));
  return false;
}

void SimulatorConnection::log_off() {
  // An answer still due would be taken for the logoff's: such a connection is closed as it is.
  if (call_pending()) return;
  platform::SocketError error;
  // One deadline serves both steps: with a limit of 1000 ms and a send that takes 300, the answer
  // has about 700 left.
  const Clock::time_point due = answer_due(call_timeout_ms_);
  if (!protocol::send_frame(socket_, protocol::FrameType::Logoff, {}, ms_until(due), error)) {
    record_failure(broken_at(error.text, "the logoff", partner(), where("RfcClose")));
    return;
  }
  protocol::Frame answer;
  const auto status = reader_.read(socket_, ms_until(due), answer, error);
  if (status == protocol::ReadStatus::Ok && answer.type == protocol::FrameType::LogoffDone)
    return;
  record_failure(
      read_failure(status, error, partner(), call_timeout_ms_, "the logoff", where("RfcClose")));
}

}  // namespace rfc32::simulator
