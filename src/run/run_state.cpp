#include "run/run_state.h"

namespace kolvameno {

namespace {
RunState state;
}

RunState& run_state() { return state; }

void reset_run_state() { state = RunState{}; }

}  // namespace kolvameno
