#include "run/single_run.h"

#include <cstdint>
#include <string>

#include "base/platform/clock.h"
#include "base/platform/console.h"
#include "base/platform/files.h"
#include "base/platform/held_file.h"
#include "report/channels.h"
#include "report/console_lines.h"
#include "report/failure.h"
#include "report/messages.h"
#include "report/report_style.h"
#include "report/result_document.h"
#include "report/time_text.h"
#include "rfc/trace_diagnosis.h"
#include "run/keywords.h"
#include "run/run_state.h"
#include "run/system_check.h"

namespace kolvameno {

namespace {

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

void print_opening_lines(const SystemProfile& profile, const std::string& executing) {
  const RunState& state = run_state();
  std::string time = platform::time_of_day();
  print_console(startup_line() + "\n");
  print_console("* " + time + " " + state.profile_name + ", " + profile.hostname + ", " +
                profile.destination + ", " + profile.sysnr + ", " + profile.client +
                " State=Processing\n");
  print_console("* " + time + " " + kProgramName + " - " + executing + " State=Executing\n");
}

}  // namespace

int run_single_system(const SystemProfile& profile) {
  const RunState& state = run_state();
  // The typed text is shortened before anything reads a value from it (the transaction
  // code, the selected channel): the shortening ends those values too.
  SystemSteps steps;
  if (state.console_echo) {
    const std::string executing = shorten_raw_parameters();
    steps.before_open = [&profile, executing] { print_opening_lines(profile, executing); };
  }
  set_report_style(report_style_of(state));

  const SystemResult result = check_system(profile, steps);
  if (!result.opened) {
    // In the strict PRTG mode the message says why, as the check's messages do: the trace
    // diagnosis names the library's last error.
    std::string message = msg::rfc_open_failed(profile.destination);
    if (strict_prtg(report_style())) message += diagnose_trace();
    return report_failure(Failure{message});
  }
  if (!result.ok()) return report_failure(Failure{result.check->error_text + diagnose_trace()});

  AddChannel("RFC_Close", "RFC-Close Time",
             FormatMilliseconds(platform::elapsed_ms() - result.call_clock), kTimeUnit);
  // Read after the close channel was added, so the response time covers that too.
  AddChannel("Response_Time", "Response Time",
             FormatMilliseconds(platform::elapsed_ms() - result.start_clock), kTimeUnit);
  EndDocument();
  platform::print(document_text());
  // Unless a running check holds the trace: one that wrote a block to it reads it back
  // before it ends.
  if (const auto trace = platform::native_path(kTraceFileName)) {
    platform::remove_unless_held(*trace);
  }
  if (state.console_echo) {
    print_console("\n* " + platform::time_of_day() + " SAP " + kProgramName +
                  " now processed...\n");
  }
  return 0;
}

}  // namespace kolvameno
