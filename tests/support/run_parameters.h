// Test helper for the run: the parameter text as start-up leaves it in the run state.
#pragma once

#include <string>

#include "base/ascii.h"
#include "run/parameter_text.h"
#include "run/run_state.h"

namespace kvtest {

// Upper-cased for the keyword searches, as typed in the raw buffer.
inline void set_parameters(const std::string& typed) {
  kolvameno::run_state().run_parameters = kolvameno::upper_cased(typed);
  kolvameno::run_state().raw_parameters = kolvameno::ParameterText(typed);
}

}  // namespace kvtest
