#include "sapsim/session.h"

#include <string>

#include "base/visible_text.h"
#include "rfclib/protocol/frame.h"
#include "rfclib/protocol/messages.h"
#include "sapsim/logon_check.h"
#include "sapsim/transaction_call.h"

namespace sapsim {

namespace platform = kolvameno::platform;
namespace protocol = kolvameno::protocol;

namespace {

// How long the system waits for a client to take an answer.
constexpr int kSendLimitMs = 10000;

class Session {
 public:
  Session(platform::Socket connection, const SystemConfig& system, const platform::Socket& wake,
          Log& log)
      : socket_(std::move(connection)), system_(system), wake_(wake), log_(log),
        peer_(platform::peer_text(socket_)) {}

  void run();

 private:
  // Waits `ms`; false when the server stops meanwhile.
  bool pause(int ms) const { return ms <= 0 || platform::wait_readable({&wake_}, ms) != 0; }
  bool next(protocol::Frame& frame);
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
  std::string peer_;
  protocol::FrameReader reader_;
};

bool Session::next(protocol::Frame& frame) {
  platform::SocketError error;
  switch (reader_.read(socket_, kIdleLimitMs, frame, error, &wake_)) {
    case protocol::ReadStatus::Ok: return true;
    case protocol::ReadStatus::Closed: note("closed by the client"); return false;
    case protocol::ReadStatus::TimedOut: note("idle too long, closed"); return false;
    case protocol::ReadStatus::Malformed: note("malformed frame, closed"); return false;
    case protocol::ReadStatus::Failed: note("connection failed: " + error.text); return false;
    case protocol::ReadStatus::Woken: return false;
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
    protocol::Call call;
    if (frame.type != protocol::FrameType::Call || !protocol::decode(frame.payload, call)) {
      note("unexpected or malformed frame, closed");
      return;
    }
    const CallAnswer answer = answer_call(system_, call, logon.language);
    note("call " + call.function + " " + transaction_code_of(call));
    if (!pause(answer.delay_ms)) return;
    switch (answer.action) {
      case CallAnswer::Action::Drop: note("connection dropped as configured"); return;
      case CallAnswer::Action::Silent: note("no answer, as configured"); stay_silent(); return;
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
    if (!send(protocol::FrameType::Result, payload)) return;
  }
}

}  // namespace

void serve_session(platform::Socket connection, const SystemConfig& system,
                   const platform::Socket& wake, Log& log) {
  Session session(std::move(connection), system, wake, log);
  session.run();
}

}  // namespace sapsim
