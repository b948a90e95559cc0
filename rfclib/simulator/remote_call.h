// RfcCall and RfcReceive of the simulator backend: a remote function call on an open
// connection, sent in one frame, and its answer.
#pragma once

#include "rfc32.h"

namespace rfc32::simulator {

int send_call(RfcHandle handle, const char* function, const RfcParameter* exporting,
              RfcTable* tables);

int receive_answer(RfcHandle handle, RfcParameter* importing, RfcTable* tables, char** exception);

}  // namespace rfc32::simulator
