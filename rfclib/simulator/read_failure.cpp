#include "rfclib/simulator/read_failure.h"

namespace rfc32::simulator {

namespace protocol = kolvameno::protocol;

ErrorRecord read_failure(protocol::ReadStatus status,
                         const kolvameno::platform::SocketError& error,
                         const std::string& partner, int timeout_ms, std::string_view what) {
  const std::string answer_to = std::string(what);
  switch (status) {
    case protocol::ReadStatus::TimedOut:
      return {"RFC_ERROR_TIMEOUT", "NO ANSWER",
              "partner " + partner + " gave no answer to " + answer_to + " within " +
                  std::to_string(timeout_ms) + " ms",
              ""};
    case protocol::ReadStatus::Closed:
      return {"RFC_ERROR_COMMUNICATION", "CONNECTION CLOSED",
              "partner " + partner + " closed the connection during " + answer_to, ""};
    case protocol::ReadStatus::Ok:
    case protocol::ReadStatus::Malformed:
      return {"RFC_ERROR_PROTOCOL", "MALFORMED ANSWER",
              "partner " + partner + " sent a malformed answer to " + answer_to, ""};
    default:
      return {"RFC_ERROR_COMMUNICATION", "CONNECTION BROKEN",
              "connection to partner " + partner + " broken: " + error.text, ""};
  }
}

}  // namespace rfc32::simulator
