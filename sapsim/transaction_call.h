// How a simulated system answers a remote function call.
//
// RFC_CALL_TRANSACTION_USING runs the outcome configured for its transaction code (the
// exporting parameter TCODE): SUBRC as importing value and the configured messages as lines
// of the table L_ERRORS, laid out by the line structure the caller sent. RFC_PING answers
// with success. Any other function raises the system exception "FU_NOT_FOUND".
#pragma once

#include <string_view>

#include "rfclib/protocol/messages.h"
#include "sapsim/config.h"

namespace sapsim {

struct CallAnswer {
  enum class Action { Answer, Drop, Silent } action = Action::Answer;
  int delay_ms = 0;  // before the answer (or the drop)
  kolvameno::protocol::Result result;
};

CallAnswer answer_call(const SystemConfig& system, const kolvameno::protocol::Call& call,
                       std::string_view language);

// The transaction code a call names: TCODE without its blank padding; empty without TCODE.
std::string transaction_code_of(const kolvameno::protocol::Call& call);

}  // namespace sapsim
