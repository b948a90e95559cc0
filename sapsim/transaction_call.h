// How a simulated system answers a remote function call.
//
// RFC_CALL_TRANSACTION_USING runs the outcome configured for its transaction code (the
// exporting parameter TCODE): SUBRC as importing value and the configured messages as lines
// of the table L_ERRORS, laid out by the line structure the caller sent. RFC_PING answers
// with success. Any other function raises the system exception "FU_NOT_FOUND". An answer
// whose table lines would pass kMaxAnswerLineBytes (the caller chooses the line length of
// L_ERRORS) is never built: the call raises the system exception "RESULT_TOO_LARGE".
#pragma once

#include <cstdint>
#include <string_view>

#include "rfclib/protocol/frame.h"
#include "rfclib/protocol/messages.h"
#include "sapsim/config.h"

namespace sapsim {

// The most bytes of table lines an answer carries: what a frame holds, less room for the
// rest of the result (names, structure descriptions, the importing values).
inline constexpr std::uint64_t kMaxAnswerLineBytes =
    kolvameno::protocol::kMaxPayloadBytes - (64u << 10);

struct CallAnswer {
  enum class Action { Answer, Drop, Silent } action = Action::Answer;
  int delay_ms = 0;  // before the answer (or the drop)
  kolvameno::protocol::Result result;
};

CallAnswer answer_call(const SystemConfig& system, const kolvameno::protocol::Call& call,
                       std::string_view language);

// The bytes of table lines the answer to `call` would carry, counted without building it.
std::uint64_t answer_line_bytes(const SystemConfig& system, const kolvameno::protocol::Call& call);

// The transaction code a call names: TCODE without its blank padding; empty without TCODE.
std::string transaction_code_of(const kolvameno::protocol::Call& call);

}  // namespace sapsim
