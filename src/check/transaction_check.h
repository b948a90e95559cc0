// The transaction check: RFC_CALL_TRANSACTION_USING on an open connection, its outcome and
// its two times.
#pragma once

#include <cstdint>
#include <string>

#include "check/call_structures.h"
#include "report/report.h"
#include "report/time_report.h"
#include "rfc32.h"

namespace kolvameno {

// What the check calls.
struct CheckRequest {
  std::string transaction_code;  // in capitals, any length; the call carries its first 20
  bool start = false;            // ",START": the mode character is 'Y' instead of 'N'
  bool console_echo = false;     // print the "Checking TranId" line
  std::int32_t start_clock = 0;  // before the RFC environment was installed
  std::int32_t open_clock = 0;   // just after the open returned
};

struct CheckResult {
  // The return code of RfcCall when that is not RFC_OK, otherwise that of RfcReceive:
  // RFC_OK, RFC_FAILURE, RFC_EXCEPTION, RFC_SYS_EXCEPTION or another value.
  int outcome = RFC_FAILURE;
  std::string error_text;  // outcome not RFC_OK: "Error 1012: ..." to "Error 1015: ..."

  bool ok() const { return outcome == RFC_OK; }  // the run's status "OK"
};

// Calls the transaction, with the structures of `structures` (installed first when they are
// not yet). On success tells `times` of the call and gives it the RFC-open time (open clock
// less start clock) and then the processing time, read once the open time is given: from the
// check's start to there. Otherwise `times` hears nothing and the result carries the error
// text. The "Checking TranId" line is a console line of `report`; a structure or internal
// table that cannot be handled ends the process through the RFC error report to `report`.
CheckResult check_transaction(RfcHandle handle, const CheckRequest& request,
                              CallStructures& structures, Report& report, TimeReport& times);

}  // namespace kolvameno
