#include "run/system_check.h"

#include "base/platform/clock.h"
#include "base/secret.h"
#include "rfc/connection.h"
#include "rfc/error_report.h"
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
  const std::int32_t open_clock = platform::elapsed_ms();
  wipe(opened.password);
  wipe(profile.password);
  const RfcHandle handle = open.handle;
  result.opened = handle != 0;
  result.open_failure = std::move(open.failure);

  if (result.opened && steps.check_allowed) {
    CheckRequest request;
    request.transaction_code = transaction_code(state);
    request.start = has_start_option(state);
    request.console_echo = state.console_echo;
    request.start_clock = result.start_clock;
    request.open_clock = open_clock;
    result.check = check_transaction(handle, request, structures, report, times);
  }
  result.call_clock = platform::elapsed_ms();
  // Closed before anything is printed, whatever the check's outcome.
  close_connection(handle);
  return result;
}

void add_closing_times(const SystemResult& result, TimeReport& times) {
  times.add_time(Measurement::RfcClose, platform::elapsed_ms() - result.call_clock);
  // Read after the close time was given: the response time covers that too.
  times.add_time(Measurement::Response, platform::elapsed_ms() - result.start_clock);
}

}  // namespace kolvameno
