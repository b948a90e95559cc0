#include "sapsim/session.h"

#include <algorithm>
#include <chrono>
#include <string>

#include "base/visible_text.h"
#include "rfclib/protocol/frame.h"
#include "rfclib/protocol/messages.h"
#include "sapsim/logon_check.h"
#include "sapsim/transaction_call.h"

namespace sapsim {

namespace platform = kolvameno::platform;
namespace protocol = kolvameno::protocol;
using Clock = std::chrono::steady_clock;

namespace {

// How long the system waits for a client to take an answer.
constexpr int kSendLimitMs = 10000;

class Session {
 public:
  Session(platform::Socket connection, const SystemConfig& system, const platform::Socket& wake,
          Log& log, const SessionHost& host)
      : socket_(std::move(connection)), system_(system), wake_(wake), log_(log), entry_(host.entry),
        turn_(host.large_calls), peer_(platform::peer_text(socket_)),
        reader_(kLargeCallBytes, [this] { return hold_turn_for_request(); }) {}

  void run();

 private:
  // Waits `ms`; false when the server stops meanwhile.
  bool pause(int ms) const { return ms <= 0 || platform::wait_readable({&wake_}, ms) != 0; }
  bool next(protocol::Frame& frame);
  // Takes the turn of large calls for this call (large_calls.h), at work meanwhile.
  bool hold_turn() {
    if (entry_ != nullptr) entry_->working();
    if (turn_.hold()) return true;
    note("no turn for a large call in time, closed");
    return false;
  }
  // The same before the rest of a large request is taken in: the session waits for its
  // client again once it has the turn, no longer than others wait for the turn.
  bool hold_turn_for_request() {
    const bool held = hold_turn();
    if (held) request_whole_by_ = Clock::now() + std::chrono::milliseconds(kTurnWaitLimitMs);
    if (entry_ != nullptr) entry_->waiting_for_client();
    return held;
  }
  // Answers the call of `frame`; false when the session ends with it.
  bool reply(const protocol::Frame& frame, const std::string& language);
  bool send(protocol::FrameType type, const std::string& payload);
  // What a client sent (its user, the function it names) is shown visibly: a control
  // character of a hostile client never reaches the console as itself.
  void note(const std::string& text) {
    if (log_.verbose()) {
      log_.line(system_.id + " " + peer_ + ": " + kolvameno::visible_text(text));
    }
  }
  void stay_silent();

  platform::Socket socket_;
  const SystemConfig& system_;
  const platform::Socket& wake_;
  Log& log_;
  ConnectionTable::Entry* entry_;
  LargeCallTurn turn_;
  std::string peer_;
  // When the turn is held for a large request: by when the rest of it must have come.
  Clock::time_point request_whole_by_ = Clock::time_point::max();
  protocol::FrameReader reader_;
};

bool Session::next(protocol::Frame& frame) {
  platform::SocketError error;
  const protocol::ReadStatus status =
      next_client_frame(reader_, socket_, wake_, entry_, frame, error, &request_whole_by_);
  const bool large_request = request_whole_by_ != Clock::time_point::max();
  request_whole_by_ = Clock::time_point::max();
  switch (status) {
    case protocol::ReadStatus::Ok: return true;
    case protocol::ReadStatus::Closed: note("closed by the client"); return false;
    case protocol::ReadStatus::TimedOut:
      note(large_request ? "large request not whole within " + std::to_string(kTurnWaitLimitMs) +
                               " ms of its turn, closed"
                         : "idle too long, closed");
      return false;
    case protocol::ReadStatus::Malformed: note("malformed frame, closed"); return false;
    case protocol::ReadStatus::Failed: note("connection failed: " + error.text); return false;
    case protocol::ReadStatus::Woken:
      if (entry_ != nullptr && entry_->closed_for_another()) note("idle, closed for a newcomer");
      return false;
  }
  return false;
}

bool Session::send(protocol::FrameType type, const std::string& payload) {
  platform::SocketError error;
  if (protocol::send_frame(socket_, type, payload, kSendLimitMs, error)) return true;
  note("cannot answer: " + error.text);
  return false;
}

// Takes what the client still sends without answering, until it gives up or the server stops.
void Session::stay_silent() {
  protocol::Frame ignored;
  while (next(ignored)) {
  }
}

void Session::run() {
  protocol::Frame frame;
  if (!next(frame)) return;
  protocol::Logon logon;
  if (frame.type != protocol::FrameType::Logon || !protocol::decode(frame.payload, logon)) {
    note("no logon frame first, closed");
    return;
  }
  if (!pause(system_.logon_delay_ms)) return;
  if (const auto refused = check_logon(system_, logon)) {
    note("logon client " + logon.client + " user " + logon.user + " refused: " + refused->message);
    send(protocol::FrameType::LogonRefused, protocol::encode(*refused));
    return;
  }
  note("logon client " + logon.client + " user " + logon.user + " accepted");
  if (!send(protocol::FrameType::LogonAccepted, protocol::encode(protocol::LogonAccepted{system_.id})))
    return;

  while (next(frame)) {
    if (frame.type == protocol::FrameType::Logoff && frame.payload.empty()) {
      if (!pause(system_.logoff_delay_ms)) return;
      send(protocol::FrameType::LogoffDone, {});
      note("logged off");
      return;
    }
    if (!reply(frame, logon.language)) return;
    turn_.end();
    // A large request's memory goes with its turn (an assignment would keep the buffer).
    if (frame.payload.capacity() > kLargeCallBytes) std::string().swap(frame.payload);
  }
}

bool Session::reply(const protocol::Frame& frame, const std::string& language) {
  protocol::Call call;
  if (frame.type != protocol::FrameType::Call || !protocol::decode(frame.payload, call)) {
    note("unexpected or malformed frame, closed");
    return false;
  }
  if (answer_line_bytes(system_, call) > kLargeCallBytes && !hold_turn()) return false;
  const CallAnswer answer = answer_call(system_, call, language);
  note("call " + call.function + " " + transaction_code_of(call));
  if (!pause(answer.delay_ms)) return false;
  switch (answer.action) {
    case CallAnswer::Action::Drop: note("connection dropped as configured"); return false;
    case CallAnswer::Action::Silent:
      note("no answer, as configured");
      turn_.end();
      stay_silent();
      return false;
    case CallAnswer::Action::Answer: break;
  }
  std::string payload = protocol::encode(answer.result);
  if (payload.size() > protocol::kMaxPayloadBytes) {
    // Never a frame the client must take for malformed: the call fails instead.
    protocol::Result too_large;
    too_large.code = 3;
    too_large.text = "RESULT_TOO_LARGE";
    payload = protocol::encode(too_large);
  }
  return send(protocol::FrameType::Result, payload);
}

}  // namespace

protocol::ReadStatus next_client_frame(protocol::FrameReader& reader,
                                       const platform::Socket& connection,
                                       const platform::Socket& wake, ConnectionTable::Entry* entry,
                                       protocol::Frame& frame, platform::SocketError& error,
                                       const Clock::time_point* whole_by) {
  if (entry == nullptr && whole_by == nullptr)
    return reader.read(connection, kIdleLimitMs, frame, error, &wake);
  // In pieces, to look at the entry and `whole_by` between them: a connection closed for
  // another is left by its session, which then closes it (no other thread touches its
  // socket). What arrived of a frame stays in the reader from one piece to the next.
  if (entry != nullptr) entry->waiting_for_client();
  const Clock::time_point idle_by = Clock::now() + std::chrono::milliseconds(kIdleLimitMs);
  protocol::ReadStatus status;
  for (;;) {
    const Clock::time_point due =
        whole_by != nullptr && *whole_by < idle_by ? *whole_by : idle_by;
    const long long left =
        std::chrono::ceil<std::chrono::milliseconds>(due - Clock::now()).count();
    const int piece = static_cast<int>(std::clamp<long long>(left, 0, kClosingCheckMs));
    status = reader.read(connection, piece, frame, error, &wake);
    if (entry != nullptr && entry->closed_for_another()) {
      status = protocol::ReadStatus::Woken;
      break;
    }
    if (status != protocol::ReadStatus::TimedOut || left <= kClosingCheckMs) break;
  }
  if (entry != nullptr) entry->working();
  return status;
}

void serve_session(platform::Socket connection, const SystemConfig& system,
                   const platform::Socket& wake, Log& log, const SessionHost& host) {
  Session session(std::move(connection), system, wake, log, host);
  session.run();
}

}  // namespace sapsim
