// A connection of the simulator backend: a TCP connection to a system sapsim plays, in the
// protocol of docs/protocol.md. It logs on, sends a call in one frame and reads its answer,
// and logs off, each within the call timeout.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "base/platform/socket.h"
#include "rfclib/core/connection.h"
#include "rfclib/core/open_request.h"
#include "rfclib/protocol/frame.h"
#include "rfclib/protocol/messages.h"

namespace rfc32::simulator {

using Clock = std::chrono::steady_clock;

// An answer is due within the call timeout of its request being sent: the send and the wait
// for the answer share the one time limit, so that a request the partner is slow to take
// leaves no second timeout for its answer.
Clock::time_point answer_due(int timeout_ms);

// Milliseconds left until `due` (0 once it has passed), rounded up.
int ms_until(Clock::time_point due);

class SimulatorConnection final : public Connection {
 public:
  // A connection made to `partner` ("host:port" as routed), not yet logged on.
  SimulatorConnection(std::string partner, kolvameno::platform::Socket socket,
                      int call_timeout_ms);

  // Sends `logon`, the one `request` asks for, and reads its answer: whether the system
  // accepted it. A failure is recorded, with the logon's internal status (logon_status()), or
  // the connection's (where()) for a logon that could not be sent. The password of `logon` is
  // wiped once the logon has been sent, with every buffer that held it.
  bool log_on(kolvameno::protocol::Logon& logon, const OpenRequest& request);

  Expected<void> send(const CallRequest& call) override;
  Answer receive(const CallRequest& call, const std::vector<Field>& importing) override;
  void log_off() override;

 private:
  // The connection cannot go on: its socket is closed and it is marked broken.
  void lose();

  kolvameno::platform::Socket socket_;
  kolvameno::protocol::FrameReader reader_;
  int call_timeout_ms_ = 0;
  Clock::time_point call_due_;  // when the answer of the call sent is due
};

}  // namespace rfc32::simulator
