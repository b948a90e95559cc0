// Test helper for the sensor's checks: what one check leaves behind in the process.
#pragma once

#include "check/transaction_check.h"
#include "report/channels.h"
#include "report/report_style.h"
#include "report/result_document.h"
#include "rfc/error_report.h"
#include "support/fake_rfc32.h"

namespace kvtest {

// As at process start: the scripted library, the report's style, document and channel
// counter, the installed structures, and the RFC error report (which ends the process, but
// only seemingly in a test). (The run state is the run's: its tests reset it.)
inline void fresh_check() {
  fake_rfc::reset();
  kolvameno::set_report_style(kolvameno::ReportStyle{});
  kolvameno::clear_document();
  kolvameno::reset_channel_counter();
  kolvameno::forget_structure_types();
  kolvameno::forget_rfc_error_report();
}

}  // namespace kvtest
