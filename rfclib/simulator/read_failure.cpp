/*
 * Turns the status of a failed read into an ErrorRecord by picking the text that fits and handing
 * it the partner, the request and the place.
 */
#include "rfclib/simulator/read_failure.h"

#include "rfclib/core/error_texts.h"

namespace rfc32::simulator {

namespace protocol = kolvameno::protocol;

ErrorRecord read_failure(protocol::ReadStatus status,
                         const kolvameno::platform::SocketError& error,
                         const std::string& partner, int timeout_ms, std::string_view what,
                         std::string where) {
  switch (status) {
    case protocol::ReadStatus::TimedOut:
      return no_answer(what, timeout_ms, partner, std::move(where));
    case protocol::ReadStatus::Closed:
      return closed_during(what, partner, std::move(where));
    // Ok comes here when a frame arrived but had another type or did not decode, as
    // SimulatorConnection::receive finds.
    case protocol::ReadStatus::Ok:
    case protocol::ReadStatus::Malformed:
      return malformed_answer(what, partner, std::move(where));
    default:
      return broken_during(error.text, what, partner, std::move(where));
  }
}

}  // namespace rfc32::simulator
