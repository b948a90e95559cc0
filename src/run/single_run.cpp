#include "run/single_run.h"

#include <cstdint>
#include <string>

#include "base/platform/clock.h"
#include "base/platform/files.h"
#include "base/platform/held_file.h"
#include "base/rfc_files.h"
#include "report/time_report.h"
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

void print_opening_lines(Report& report, const SystemProfile& profile,
                         const std::string& executing) {
  const RunState& state = run_state();
  std::string time = platform::time_of_day();
  report.print_console(startup_line() + "\n");
  report.print_console("* " + time + " " + state.profile_name + ", " + profile.hostname + ", " +
                       profile.destination + ", " + profile.sysnr + ", " + profile.client +
                       " State=Processing\n");
  report.print_console("* " + time + " " + kProgramName + " - " + executing +
                       " State=Executing\n");
}

}  // namespace

int run_single_system(SystemProfile& profile, const Settings& settings, ReportOutput& output,
                      SystemResult* seen) {
  const RunState& state = run_state();
  // The typed text is shortened before anything reads a value from it (the transaction
  // code, the selected channel): the shortening ends those values too.
  const std::string executing = state.console_echo ? shorten_raw_parameters() : std::string();
  Report report(report_style_of(state, settings), output);
  SystemSteps steps;
  if (state.console_echo) {
    steps.before_open = [&report, &profile, &executing] {
      print_opening_lines(report, profile, executing);
    };
  }

  ChannelReport times(report, profile.destination);
  CallStructures structures;
  const SystemResult result = check_system(profile, steps, report, structures, times);
  if (seen != nullptr) *seen = result;
  if (!result.opened) {
    return report.report_failure(open_failure_message(result, profile), state.console_echo);
  }
  if (!result.ok()) {
    return report.report_failure(Failure{check_failure_message(*result.check)},
                                 state.console_echo);
  }

  add_closing_times(result, times);
  report.end_document();
  report.print_document();
  // Unless a running check holds the trace: one that wrote a block to it reads it back
  // before it ends.
  if (const auto trace = platform::native_path(kTraceFileName)) {
    platform::remove_unless_held(*trace);
  }
  if (state.console_echo) {
    report.print_console("\n* " + platform::time_of_day() + " SAP " + kProgramName +
                         " now processed...\n");
  }
  return 0;
}

}  // namespace kolvameno
