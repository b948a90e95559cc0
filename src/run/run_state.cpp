/*
 * Holds the process's single RunState, shared by reference, and caches its start-up line.
 */
#include "run/run_state.h"

namespace kolvameno {

namespace {
RunState state;
}

RunState& run_state() { return state; }

// Assigns in place, so references from run_state() stay valid.
void reset_run_state() { state = RunState{}; }

const std::string& startup_line() {
  if (state.startup_line.empty()) {
    state.startup_line = "* " + platform::time_of_day(state.started_at) + " SAP " + kProgramName +
                         " " + kVersionText;
  }
  return state.startup_line;
}

}  // namespace kolvameno
