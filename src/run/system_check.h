// One system's core sequence, the same in the single run and in the item run.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "check/transaction_check.h"
#include "config/system_profile.h"
#include "report/report.h"
#include "report/time_report.h"

namespace kolvameno {

struct SystemSteps {
  // The single run's console lines, printed after the start clock (they count toward the
  // RFC-open time) and before the open.
  std::function<void()> before_open;
  // The item run does not check a system whose profile failed its tests (it is opened all
  // the same).
  bool check_allowed = true;
  // The item run installs the error handler that lets a strict run go on (rfc/error_report.h).
  bool item_run = false;
};

struct SystemResult {
  bool opened = false;               // the open returned a connection
  std::string open_failure;          // why the open failed before it asked the library
  std::string transaction_code;      // what the parameter text names, checked or not
  std::optional<CheckResult> check;  // when the transaction was checked
  std::int32_t start_clock = 0;      // before the RFC environment was installed
  std::int32_t open_clock = 0;       // as soon as the open returned
  std::int32_t call_clock = 0;       // after the check, before the close
  std::int32_t closed_clock = 0;     // just after the close

  bool ok() const { return check && check->ok(); }  // the run's status "OK"
};

// Takes the start clock, installs the RFC environment with `report`, empties the result
// document, opens the connection with a copy of `profile` to which the parameter text's
// host and system number overrides apply, takes the open clock, checks the transaction the
// parameter text names (with the run's `structures`, its times to `times`), takes the call
// clock and closes the connection, whatever the check's outcome. In a trial from a console
// ('@') an open that fails is followed by a console line with its reason. The password of
// `profile` (and of its copy) is wiped as soon as the open returns: nothing after it needs it.
SystemResult check_system(SystemProfile& profile, const SystemSteps& steps, Report& report,
                          CallStructures& structures, TimeReport& times);

// Gives `times` the RFC-close time (from the call clock to now, the close done) and then the
// response time, read once the close time is given: from the start clock to there.
void add_closing_times(const SystemResult& result, TimeReport& times);

// What a failed open says: Error 1011 for the profile's destination, with its reason (which
// the strict PRTG mode shows, Report::failure_text): why the open could not ask the library
// (`result`'s open_failure), or the library's last error as its trace names it
// (diagnose_open_failure).
Failure open_failure_message(const SystemResult& result, const SystemProfile& profile);

// What a failed check says: its error text (Errors 1012 to 1015) and the trace diagnosis.
std::string check_failure_message(const CheckResult& check);

}  // namespace kolvameno
