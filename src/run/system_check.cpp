#include "run/system_check.h"

#include "base/platform/clock.h"
#include "base/secret.h"
#include "report/messages.h"
#include "rfc/connection.h"
#include "rfc/error_report.h"
#include "rfc/trace_diagnosis.h"
#include "run/keywords.h"
#include "run/run_state.h"

namespace kolvameno {

namespace {

// The profile the open works with: ",HOST=" and ",NO=" replace host name and system number.
SystemProfile with_overrides(const SystemProfile& profile, const RunState& state) {
  SystemProfile opened = profile;
  if (auto host = connection_override(state, kHostOverride)) opened.hostname = std::move(*host);
  if (auto number = connection_override(state, kNumberOverride)) opened.sysnr = std::move(*number);
  return opened;
}

// The console line of a failed open in a trial from a console: when the open failed before it
// asked the library (`failure`), the sensor's own words; otherwise the library's, so that a
// wrong password, an unreachable host and an SDK that cannot be loaded read apart.
void print_open_failure(Report& report, const SystemProfile& profile,
                        const std::string& failure) {
  std::string why;
  if (!failure.empty()) {
    why = failure;
  } else {
    const RfcErrorText error = rfc_last_error();
    why = error.key.empty() && error.message.empty()
              ? std::string("the RFC library names no error")
              : "key: " + error.key + ", message: " + error.message;
  }
  report.print_console("* " + platform::time_of_day() + " RFC-Open for " + profile.destination +
                       " failed - " + why + "\n");
}

}  // namespace

SystemResult check_system(SystemProfile& profile, const SystemSteps& steps, Report& report,
                          CallStructures& structures, TimeReport& times) {
  const RunState& state = run_state();
  SystemResult result;
  // The open's clock measures the logon, not the finding of a file in the working directory.
  look_for_destination_file(profile);
  result.start_clock = platform::elapsed_ms();
  install_rfc_environment(report, steps.item_run);
  report.clear_document();
  if (steps.before_open) steps.before_open();

  SystemProfile opened = with_overrides(profile, state);
  OpenOutcome open = open_connection(opened, report);
  result.open_clock = platform::elapsed_ms();
  wipe(opened.password);
  wipe(profile.password);
  const RfcHandle handle = open.handle;
  result.opened = handle != 0;
  result.open_failure = std::move(open.failure);
  if (!result.opened && state.console_trial) {
    print_open_failure(report, profile, result.open_failure);
  }

  result.transaction_code = transaction_code(state);
  if (result.opened && steps.check_allowed) {
    CheckRequest request;
    request.transaction_code = result.transaction_code;
    request.start = has_start_option(state);
    request.console_echo = state.console_echo;
    request.start_clock = result.start_clock;
    request.open_clock = result.open_clock;
    result.check = check_transaction(handle, request, structures, report, times);
  }
  result.call_clock = platform::elapsed_ms();
  // Closed before anything is printed, whatever the check's outcome.
  close_connection(handle);
  result.closed_clock = platform::elapsed_ms();
  return result;
}

void add_closing_times(const SystemResult& result, TimeReport& times) {
  times.add_time(Measurement::RfcClose, platform::elapsed_ms() - result.call_clock);
  // Read after the close time was given: the response time covers that too.
  times.add_time(Measurement::Response, platform::elapsed_ms() - result.start_clock);
}

Failure open_failure_message(const SystemResult& result, const SystemProfile& profile) {
  return Failure{msg::rfc_open_failed(profile.destination),
                 result.open_failure.empty() ? diagnose_open_failure() : result.open_failure};
}

std::string check_failure_message(const CheckResult& check) {
  return check.error_text + diagnose_trace();
}

}  // namespace kolvameno
