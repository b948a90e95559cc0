// The single-system run: one SAP system checked end to end.
#pragma once

#include "config/system_profile.h"

namespace kolvameno {

// Opens the connection, runs the transaction check, closes, adds the close and response
// channels and prints the document (exit code 0), or prints the error document: Error 1011
// when no connection results, the check's error with the trace diagnosis when it fails
// (exit code 2). Returns the exit code.
int run_single_system(const SystemProfile& profile);

}  // namespace kolvameno
