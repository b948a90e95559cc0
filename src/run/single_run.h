// The single-system run: one SAP system checked end to end.
#pragma once

#include "config/settings.h"
#include "config/system_profile.h"
#include "report/report_output.h"
#include "run/system_check.h"

namespace kolvameno {

// Makes the run's report (the style of `settings` and the parameter text) to `output`, opens
// the connection, runs the transaction check, closes, adds the close and response channels
// and prints the document (exit code 0), or prints the error document: Error 1011 when no
// connection results, the check's error with the trace diagnosis when it fails (exit code
// 2). Returns the exit code; the system's result to `seen`, when given. The profile's password
// is wiped once the logon has been made.
int run_single_system(SystemProfile& profile, const Settings& settings, ReportOutput& output,
                      SystemResult* seen = nullptr);

}  // namespace kolvameno
