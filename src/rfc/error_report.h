// The RFC error report: the library's last error on standard output, then exit code 1.
#pragma once

namespace kolvameno {

// Prints "RFC error", the failed operation and the library's last error, closes every
// connection and ends the process with exit code 1. It is the error handler the runs install
// with RfcEnvironment, and the transaction check calls it when a structure or an internal
// table cannot be handled.
[[noreturn]] void report_rfc_error(const char* operation);

// Installs report_rfc_error as the library's error handler (no allocation function).
void install_rfc_environment();

}  // namespace kolvameno
