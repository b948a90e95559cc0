// The trace diagnosis: the last error text of the RFC trace file "Dev_Rfc.Trc".
#pragma once

#include <cstdint>
#include <string>

#include "base/rfc_files.h"

namespace kolvameno {

// Of a trace file only its last so many bytes are read, from the first line that begins
// in them: the file grows by a block per failure (the item run never removes it) and the
// last block decides, so a file of any size is read in the same short time. (A check's own
// block, written a moment before it reads, lies in them: it would take thousands of other
// blocks appended in between to push it out.)
inline constexpr std::uint64_t kTraceTailBytes = 1u << 20;

// What a failed check's message gets appended: " - " and the last error text of the trace
// file in the working directory, " - Please Check Trace-File !" when it holds none, or
// " - Look for Trace-File" when there is no trace file. When the blocks of the file name the
// processes that wrote them (" pid N" at the end of a block's first line), only the blocks
// of this process count: the trace is shared by every check in the working directory.
std::string diagnose_trace();

// Why an open that asked the library failed, the reason of Error 1011 (Failure::reason,
// which the strict mode appends after " - "): the trace's error text as diagnose_trace()
// finds it; when the trace holds none of this check (it could not be written), the message
// of the library's last error, which then says so; diagnose_trace()'s own words ("Look for
// Trace-File", "Please Check Trace-File !") when there is neither.
std::string diagnose_open_failure();

}  // namespace kolvameno
