// The single-system run: one SAP system checked end to end.
#pragma once

#include "config/system_profile.h"

namespace kolvameno {

// Opens the connection, runs the transaction check, closes, adds the close and response
// channels and prints the document (exit code 0), or prints the error document with the
// trace diagnosis (exit code 2). Never returns.
[[noreturn]] void run_single_system(const SystemProfile& profile);

}  // namespace kolvameno
