// Test helper for code that ends the process (the RFC error report): expect_process_end()
// runs it in the test's own process, with the end of the process replaced (platform::
// set_process_ending) by an exception that unwinds back to the test. What the code printed
// up to its end is in the output of the report it printed to (support/captured_report.h).
//
// No child process: a GoogleTest death test starts the test program again, which under Wine
// means a second Windows process for every such test, and those were the test programs that
// ended without a word on a busy machine. Unwinding the sensor's frames only frees what they
// hold, so what it has printed up to its end is exactly what the process would have left
// behind.
#pragma once

#include <functional>

namespace kvtest {

// Runs `statement`, which must end the process through platform::exit_process with
// `exit_code` (else the test fails).
void expect_process_end(const std::function<void()>& statement, int exit_code);

}  // namespace kvtest
