// The trace diagnosis: the last error text of the RFC trace file "Dev_Rfc.Trc".
#pragma once

#include <string>

namespace kolvameno {

inline constexpr const char* kTraceFileName = "Dev_Rfc.Trc";

// What a failed check's message gets appended: " - " and the last error text of the trace
// file in the working directory, " - Please Check Trace-File !" when it holds none, or
// " - Look for Trace-File" when there is no trace file. When the blocks of the file name the
// processes that wrote them (" pid N" at the end of a block's first line), only the blocks
// of this process count: the trace is shared by every check in the working directory.
std::string diagnose_trace();

}  // namespace kolvameno
