// The last error of the process, as RfcLastError hands it out, and the trace of failures.
#pragma once

#include <string>

namespace rfc32 {

struct ErrorRecord {
  std::string key;              // e.g. "RFC_ERROR_LOGON_FAILURE"
  std::string status;           // the state in short, e.g. "LOGON REFUSED"
  std::string message;          // what went wrong, in words; the trace's last text
  std::string internal_status;  // operation and partner, e.g. "RfcOpen partner 127.0.0.1:3300"
};

// Makes `record` the last error (RfcLastError), without a trace block: for misuse of the
// interface (an unknown handle, a bad structure), which concerns no connection.
[[gnu::cold]] void set_last_error(ErrorRecord record);

// Makes `record` the last error and appends its block to the trace file: for every failure
// of a connection or of a call on one. No record may hold a password. When the block cannot
// be written, the last error's message ends with " (Dev_Rfc.Trc cannot be written in the
// working directory)", the trace's name as base/rfc_files.h has it.
[[gnu::cold]] void record_failure(ErrorRecord record);

}  // namespace rfc32
