// The SDK's failures in the library's words: its return codes and error groups by name, its
// error record as the last error, and what RfcReceive makes of the answer to RfcInvoke (the
// table of docs/rfc32.md).
#pragma once

#include <string>

#include "rfclib/core/last_error.h"
#include "rfclib/nwrfc/sdk.h"

namespace rfc32::nwrfc {

// "RFC_LOGON_FAILURE"; "RFC_RC 40" for a code this library does not know.
std::string rc_name(int rc);
// "COMMUNICATION_FAILURE"; "GROUP 12" for a group this library does not know.
std::string group_name(int group);

// A message of the SDK as one line: of a network report (lines LOCATION, ERROR, TIME, ...)
// the text of its ERROR line; otherwise the text with its line breaks made blanks, trimmed.
std::string readable_message(const std::string& message);

// The last error of an SDK failure: the record's key, the return code's name as status, its
// readable message (or the return code's name when it has none), and `where`, the error
// group and an ABAP message's class, type, number and variables as internal status.
ErrorRecord sdk_failure(const ErrorInfo& info, const std::string& where);

// What RfcReceive makes of RfcInvoke's return code and error group.
struct CallOutcome {
  int code = 0;                    // as RfcReceive returns it
  bool key_is_exception = false;   // the record's key is the exception text (outcomes 2, 3)
  bool connection_broken = false;  // the connection broke: the error handler is told
  bool connection_closed = false;  // the SDK closed the connection: it is not used again
};
CallOutcome call_outcome(int rc, int group);

// The exception text of outcomes 2 and 3: the record's key, the exception's (or the runtime
// error's, or the ABAP message's) own words; empty when the SDK gave none.
std::string exception_text(const ErrorInfo& info);

// The last error of a call that did not end with RFC_OK, `outcome` being call_outcome()'s.
ErrorRecord call_failure(const std::string& function, const CallOutcome& outcome,
                         const ErrorInfo& info, const std::string& where);

}  // namespace rfc32::nwrfc
