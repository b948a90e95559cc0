// The trace diagnosis: the last error text of the RFC trace file "Dev_Rfc.Trc".
#pragma once

#include <string>

namespace kolvameno {

inline constexpr const char* kTraceFileName = "Dev_Rfc.Trc";

// What a failed check's message gets appended: " - " and the last error text of the trace
// file in the working directory, " - Please Check Trace-File !" when it holds none, or
// " - Look for Trace-File" when there is no trace file.
std::string diagnose_trace();

}  // namespace kolvameno
