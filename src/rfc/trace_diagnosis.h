// The trace diagnosis: the last error text of the RFC trace file "Dev_Rfc.Trc".
#pragma once

#include <cstdint>
#include <string>

namespace kolvameno {

inline constexpr const char* kTraceFileName = "Dev_Rfc.Trc";
// Of a trace file only its last so many bytes are read, from the first line that begins
// in them: the file grows by a block per failure (the item run never removes it) and the
// last block decides, so a file of any size is read in the same short time.
inline constexpr std::uint64_t kTraceTailBytes = 1u << 20;

// What a failed check's message gets appended: " - " and the last error text of the trace
// file in the working directory, " - Please Check Trace-File !" when it holds none, or
// " - Look for Trace-File" when there is no trace file.
std::string diagnose_trace();

}  // namespace kolvameno
