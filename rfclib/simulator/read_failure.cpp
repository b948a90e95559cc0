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
              "no answer to " + answer_to + " within " + std::to_string(timeout_ms) +
                  " ms from partner " + partner,
              ""};
    case protocol::ReadStatus::Closed:
      return {"RFC_ERROR_COMMUNICATION", "CONNECTION CLOSED",
              "connection closed during " + answer_to + " by partner " + partner, ""};
    case protocol::ReadStatus::Ok:
    case protocol::ReadStatus::Malformed:
      return {"RFC_ERROR_PROTOCOL", "MALFORMED ANSWER",
              "malformed answer to " + answer_to + " from partner " + partner, ""};
    default:
      return {"RFC_ERROR_COMMUNICATION", "CONNECTION BROKEN",
              error.text + ": connection broken during " + answer_to + ", partner " + partner,
              ""};
  }
}

}  // namespace rfc32::simulator
