// Test helper for code that ends the process (the RFC error report): output_of_exit() runs
// it in the test's own process, with the end of the process replaced (platform::
// set_process_ending) by an exception that unwinds back to the test, and standard output
// sent to a file of the current directory meanwhile.
//
// No child process: a GoogleTest death test starts the test program again, which under Wine
// means a second Windows process for every such test, and those were the test programs that
// ended without a word on a busy machine. The sensor's code that ends the process holds no
// objects to unwind (its modules keep plain state, which the tests reset), so what it has
// printed up to its end is exactly what the process would have left behind.
#pragma once

#include <functional>
#include <string>

namespace kvtest {

// The file of the current directory that holds what the statement printed.
inline constexpr const char* kEndedOutput = "ended_stdout.txt";

// Runs `statement`, which must end the process through platform::exit_process with
// `exit_code` (else the test fails), and returns what it printed on standard output, read
// back in text mode as it was written, so that the bytes compare alike on every platform.
std::string output_of_exit(const std::function<void()>& statement, int exit_code);

}  // namespace kvtest
