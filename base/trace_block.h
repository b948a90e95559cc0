// The RFC trace file Dev_Rfc.Trc in the working directory (kTraceFileName of base/rfc_files.h):
// an error block per failure. The RFC library writes one for each failure it sees, the sensor
// one for a file it cannot read at all, and the sensor's trace diagnosis reads them back.
//
//   **** ERROR file opened at 20261218 091500 pid 1234
//   ERROR       RfcOpen partner 127.0.0.1:3300
//          key: RFC_ERROR_COMMUNICATION
//          ======> Connection refused: partner 127.0.0.1:3300 not reached
//
// A reader that takes the text after the last "ERROR " or "======> " line following the last
// "**** ERROR " line gets the message, the most useful text, which comes last. Every line is
// kept under 99 characters, so a reader that reads pieces of 99 characters sees it whole; a
// longer one is cut and ends in "...". The library's messages lead with the reason, so a
// cut takes only the partner they end with. The first line ends with " pid " and the id of
// the process that wrote the block.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kolvameno {

inline constexpr std::size_t kTraceLineLimit = 98;  // characters, without the line end

// The block's text for a failure (what append_trace_block writes), with `stamp` as its
// "file opened at" text.
std::string trace_block(std::string_view stamp, std::string_view where, std::string_view key,
                        std::string_view message);

// Appends the block in one write that lands at the end of the file, so blocks of processes
// that share the working directory do not mix, and holds the file until the process ends
// (base/platform/held_file.h), so that a check that removes the trace after its success
// cannot take the block away before this process has read it. The block's first line names
// the process, so that a reader can tell its own blocks from those of other processes. A
// trace file that cannot be written is skipped (false): the last error still holds.
bool append_trace_block(std::string_view where, std::string_view key, std::string_view message);

}  // namespace kolvameno
