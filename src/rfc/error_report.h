// The RFC error report: the library's last error among the console lines, then exit code 1.
#pragma once

#include <string>

#include "report/report.h"

namespace kolvameno {

// The library's last error (RfcLastError), each text read no further than its field; a
// text the library leaves unfilled is empty, all four before the library's first failure.
struct RfcErrorText {
  std::string key;
  std::string status;
  std::string message;
  std::string internal_status;
};
RfcErrorText rfc_last_error();

// Prints "RFC error", the failed operation and the library's last error as console lines of
// `report`, closes every connection and ends the process with exit code 1. It is what the
// error handler that the runs install with RfcEnvironment does, and the transaction check
// calls it when a structure or an internal table cannot be handled. In the strict PRTG mode
// (Report::strict_prtg()) the report goes to standard error, and standard output gets it as
// an error document; in an item run, whose document is begun, as the error that ends that
// document.
[[noreturn]] void report_rfc_error(Report& report, const char* operation);

// Installs the library's error handler (no allocation function), which reports to `report`
// (it must outlive every library call of the run): report_rfc_error, but in the strict PRTG
// mode during an item run (`item_run`) a connection that breaks or stops answering only has
// its report printed (to standard error), and the handler returns: the library's call
// fails, and with it that one system's check.
void install_rfc_environment(Report& report, bool item_run);

// The report is made once per process, which it ends; this puts the handler's registration
// back as at start (no report, no item run, no report made), so that a test that saw the
// process end sees a first report again.
void reset_rfc_error_report();  // for tests

}  // namespace kolvameno
