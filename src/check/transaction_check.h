// The transaction check: RFC_CALL_TRANSACTION_USING on an open connection, its outcome and
// its two channels.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "rfc32.h"

namespace kolvameno {

// The item run's way of reporting a time: only the item's time, at once, under the system's
// display name.
struct ItemReporting {
  std::string item_name;     // "RFC-Open Time", "Processing Time", or another measurement
  std::string display_name;  // the channel label of the current system
};

// What the check calls and how it reports.
struct CheckRequest {
  std::string transaction_code;  // in capitals, any length; the call carries its first 20
  bool start = false;            // ",START": the mode character is 'Y' instead of 'N'
  std::string destination;       // named by the text element
  bool console_echo = false;     // print the "Checking TranId" line
  std::int32_t start_clock = 0;  // before the RFC environment was installed
  std::int32_t open_clock = 0;   // just after the open returned
  std::optional<ItemReporting> item;  // item run; otherwise channels into the document
};

struct CheckResult {
  // The return code of RfcCall when that is not RFC_OK, otherwise that of RfcReceive:
  // RFC_OK, RFC_FAILURE, RFC_EXCEPTION, RFC_SYS_EXCEPTION or another value.
  int outcome = RFC_FAILURE;
  std::string error_text;   // outcome not RFC_OK: "Error 1012: ..." to "Error 1015: ..."
  bool item_found = false;  // item run: the item's channel was printed

  bool ok() const { return outcome == RFC_OK; }  // the run's status "OK"
};

// Calls the transaction and reports it. On success begins the result document anew with the
// text element and adds the RFC-open and processing channels (an item run prints the item's
// channel at once instead, when it is one of the two); otherwise the document is not touched
// and the result carries the error text. A structure or internal table that cannot be
// handled ends the process through the RFC error report.
CheckResult check_transaction(RfcHandle handle, const CheckRequest& request);

// The structure descriptions are installed once per process; this forgets their type
// handles so that a test sees a first check again.
void forget_structure_types();

}  // namespace kolvameno
