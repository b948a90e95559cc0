// Test helper for the sensor's checks: what one check leaves behind in the process.
#pragma once

#include "rfc/error_report.h"
#include "support/fake_rfc32.h"

namespace kvtest {

// As at process start: the scripted library, and the RFC error report's registration (which
// ends the process, but only seemingly in a test). The report is each test's own
// (support/captured_report.h); the run state is the run's: its tests reset it.
inline void fresh_check() {
  fake_rfc::reset();
  kolvameno::reset_rfc_error_report();
}

}  // namespace kvtest
