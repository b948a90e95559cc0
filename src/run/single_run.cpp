#include "run/single_run.h"

#include <cstdint>
#include <string>

#include "check/transaction_check.h"
#include "base/platform/clock.h"
#include "base/platform/console.h"
#include "base/platform/files.h"
#include "base/platform/held_file.h"
#include "report/channels.h"
#include "report/messages.h"
#include "report/result_document.h"
#include "report/time_text.h"
#include "rfc/connection.h"
#include "rfc/error_report.h"
#include "rfc/trace_diagnosis.h"
#include "run/run_state.h"

namespace kolvameno {

namespace {

constexpr const char* kUnit = "TimeResponse";

// Shortens the typed parameters for the Executing line: an end at the first '#', then at the
// first '@' of what is left; "(Parameters " and "(No " alone count as no parameters. Returns
// the text the line shows.
//
// When nothing is left the line shows "(No Parameters)", but that text is not written into
// the buffer: the readers that copy values by position (the transaction code, "CH=") keep
// finding the characters as typed, so "#TRANID=SU01" still checks SU01.
std::string shorten_raw_parameters() {
  ParameterText& raw = run_state().raw_parameters;
  std::size_t hash = raw.text().find('#');
  if (hash != std::string_view::npos) raw.set_end(hash);
  std::size_t at = raw.text().find('@');
  if (at != std::string_view::npos) raw.set_end(at);
  if (raw.text() == "(Parameters " || raw.text() == "(No ") raw.set_end(0);
  return raw.text().empty() ? std::string("(No Parameters)") : std::string(raw.text());
}

void print_opening_lines(const SystemProfile& profile) {
  const RunState& state = run_state();
  std::string time = platform::time_of_day();
  platform::print(state.startup_line + "\n");
  platform::print("* " + time + " " + state.profile_name + ", " + profile.hostname + ", " +
                  profile.destination + ", " + profile.sysnr + ", " + profile.client +
                  " State=Processing\n");
  std::string shown = shorten_raw_parameters();
  platform::print("* " + time + " " + kProgramName + " - " + shown + " State=Executing\n");
}

}  // namespace

void run_single_system(const SystemProfile& profile) {
  SystemCheck check;
  check.profile = &profile;
  check.start_clock = platform::elapsed_ms();
  install_rfc_environment();
  clear_document();
  check.run_ok = false;

  if (run_state().console_echo) print_opening_lines(profile);

  RfcHandle handle = open_connection(profile);
  if (handle == 0) fail(msg::rfc_open_failed(profile.destination));
  check.open_clock = platform::elapsed_ms();

  check.run_ok = false;
  check_transaction(handle, check);
  const std::int32_t call_clock = platform::elapsed_ms();
  // Closed before anything is printed, whatever the check's outcome.
  close_connection(handle);

  if (!check.run_ok) {
    append_document(diagnose_trace());
    // The error document is built from a copy: it replaces the text it is made of.
    fail(Failure{document_text()});
  }

  AddChannel("RFC_Close", "RFC-Close Time",
             FormatMilliseconds(platform::elapsed_ms() - call_clock), kUnit);
  // Read after the close channel was added, so the response time covers that too.
  AddChannel("Response_Time", "Response Time",
             FormatMilliseconds(platform::elapsed_ms() - check.start_clock), kUnit);
  EndDocument();
  platform::print(document_text());
  // Unless a running check holds the trace: one that wrote a block to it reads it back
  // before it ends.
  if (const auto trace = platform::native_path(kTraceFileName)) {
    platform::remove_unless_held(*trace);
  }
  if (run_state().console_echo) {
    platform::print("\n* " + platform::time_of_day() + " SAP " + kProgramName +
                    " now processed...\n");
  }
  platform::exit_process(0);
}

}  // namespace kolvameno
