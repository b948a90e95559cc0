// The RFC error report: the library's last error on standard output, then exit code 1.
#pragma once

namespace kolvameno {

// Prints "RFC error", the failed operation and the library's last error, closes every
// connection and ends the process with exit code 1. It is the error handler the runs install
// with RfcEnvironment, and the transaction check calls it when a structure or an internal
// table cannot be handled. In the strict PRTG mode (report/report_style.h) the report goes
// to standard error, and standard output gets it as an error document; in an item run, whose
// document is begun, as the error that ends that document.
[[noreturn]] void report_rfc_error(const char* operation);

// Installs the library's error handler (no allocation function): report_rfc_error, but in
// the strict PRTG mode during an item run (`item_run`) a connection that breaks or stops
// answering only has its report printed (to standard error), and the handler returns: the
// library's call fails, and with it that one system's check.
void install_rfc_environment(bool item_run = false);

// The report is made once per process, which it ends; this forgets that one was made, and
// the item run's handler, so that a test that saw the process end sees a first report again.
void forget_rfc_error_report();  // for tests

}  // namespace kolvameno
