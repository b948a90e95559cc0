#include "run/item_run.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "base/ascii.h"
#include "base/platform/clock.h"
#include "base/platform/files.h"
#include "config/system_profile.h"
#include "report/messages.h"
#include "report/time_report.h"
#include "run/keywords.h"
#include "run/run_state.h"
#include "run/system_check.h"

namespace kolvameno {

namespace {

// The counters of the summary.
struct ItemCounts {
  std::uint32_t systems = 0;    // list entries taken
  std::uint32_t processed = 0;  // checked, and the item's channel written
  std::uint32_t failed = 0;     // profile found, but not processed
};

// What the run keeps from one system to the next.
struct ItemRun {
  Report& report;
  CheckObserver& observer;
  const PasswordKey& password_key;
  DisplayNameMode display_name_mode;
  CallStructures structures;  // installed at the first check, kept for the later ones
  ItemCounts counts;
  // In the strict PRTG mode: what the first failed system said, after its entry
  // ("DEV.P00: Error 1011: RFC-Open for DEV failed ! - ..."); the summary tells it.
  std::string first_failure;
};

// The eight time characters of the start-up line "* hh:mm:ss SAP ...".
std::string startup_time() {
  const std::string& line = startup_line();
  return line.size() > 2 ? line.substr(2, 8) : std::string();
}

// The listing's parameter text becomes the run's: upper-cased for the keyword searches, which
// still see its colons and its " @" tail; only the typed text loses them.
void take_parameter_text(RunState& state) {
  state.run_parameters = upper_cased(state.raw_parameters.text());
  state.raw_parameters.replace_in_text(':', ' ');
  const std::size_t at = state.raw_parameters.text().find(" @");
  if (at != std::string_view::npos) state.raw_parameters.set_end(at);
}

// The preamble's console lines, and the document head printed at once.
void print_preamble(Report& report) {
  const RunState& state = run_state();
  if (state.console_echo) {
    report.print_console(startup_line() + "\n");
    report.print_console("* " + startup_time() + " " +
                         std::string(state.raw_parameters.text()) + " State=Executing\n");
  }
  report.begin_document();
  report.print_document("\n");
  report.flush();
  report.clear_document();
}

std::string display_name(DisplayNameMode mode, const std::string& entry,
                         const SystemProfile& profile) {
  switch (mode) {
    case DisplayNameMode::Profile:
      return entry;
    case DisplayNameMode::Alias:
      // The entry without its extension (".P00").
      return entry.size() > 4 ? entry.substr(0, entry.size() - 4) : std::string();
    case DisplayNameMode::Host:
      return profile.hostname;
    case DisplayNameMode::Sid:
      return profile.destination;
  }
  return entry;
}

const char* state_of(bool failed, bool item_found) {
  if (failed) return "Rfc Failure";
  if (!item_found) return "Not Found";
  return "Processed";
}

// What the failed system said first: its profile, its open or its check, as the single run
// would have said it.
std::string failure_message(const MaybeFailure& profile_failure, const SystemResult& result,
                            const SystemProfile& profile, const Report& report) {
  if (profile_failure) return report.failure_text(*profile_failure);
  if (!result.opened) return report.failure_text(open_failure_message(result, profile));
  if (result.check) return check_failure_message(*result.check);
  return {};
}

// The check gives the open and processing times only when it succeeds. A failed system
// reports them all the same in the strict PRTG mode, where its channel carries the warning
// that tells PRTG of the failure: as the run measured them, the open to its return, the
// processing from there to the end of the check (what it took to fail, or nothing when the
// system was not checked).
void add_times_of_failed_check(const SystemResult& result, TimeReport& times) {
  times.add_time(Measurement::RfcOpen, result.open_clock - result.start_clock);
  times.add_time(Measurement::Processing, result.call_clock - result.open_clock);
}

// One listed system: profile, open, check, close, the item's channel and the counters. An
// entry without a profile that can be opened is only taken.
void run_system(const std::string& entry, ItemRun& run) {
  const RunState& state = run_state();
  ItemCounts& counts = run.counts;
  ++counts.systems;
  if (entry.empty()) return;
  std::unique_ptr<platform::TextFile> file = platform::open_text(state.profile_directory + entry);
  if (!file) return;

  // Every field starts empty for each system: nothing of the previous profile carries over.
  SystemProfile profile;
  // In the item run a profile failure marks the system failed; its message is shown only as
  // the strict PRTG mode's first failure, but a profile that cannot be read at all is told
  // of, as the single run tells it.
  const MaybeFailure profile_failure =
      read_system_profile(*file, kItemRunPieceWidth, entry, run.password_key, profile);
  file.reset();
  if (profile_failure && profile_failure->unreadable_file) {
    run.report.tell_unreadable_file(profile_failure->reason, state.console_echo);
  }

  const std::string display = display_name(run.display_name_mode, entry, profile);
  std::string console_line;
  if (state.console_echo) {
    console_line = "* " + platform::time_of_day() + " " + entry + ", " + profile.hostname +
                   ", " + profile.destination + ", " + profile.sysnr + ", " + profile.client;
  }

  // The open is made even for a profile that failed its tests; the system is not checked,
  // so its result is never "OK": it counts as failed, as one whose open or check failed.
  SystemSteps steps;
  steps.check_allowed = !profile_failure;
  steps.item_run = true;
  ItemReport item(run.report, state.item_name, display);
  const SystemResult result = check_system(profile, steps, run.report, run.structures, item);
  const bool failed = !result.ok();
  if (failed) item.mark_failed();
  // Close and response times are reported for failed systems too.
  add_closing_times(result, item);
  if (failed && run.report.strict_prtg()) {
    add_times_of_failed_check(result, item);
    // Read now: the trace's last block is this system's.
    if (run.first_failure.empty()) {
      run.first_failure =
          entry + ": " + failure_message(profile_failure, result, profile, run.report);
    }
  }
  const bool item_found = item.item_found();

  if (!failed && item_found) {
    ++counts.processed;
  } else {
    ++counts.failed;
  }

  if (state.console_echo) {
    run.report.print_console("\n" + console_line +
                             " State=" + state_of(failed, item_found) + "\n");
    run.report.flush();
  }
  run.observer.system_checked(entry, profile_failure, result);
}

// The summary and the document's end; the exit code. In the strict PRTG mode the summary
// tells the first failure, and a run in which systems failed and none was processed ends
// its document with an error, exit code 2: PRTG shows the sensor down, not green.
int end_item_run(const ItemRun& run) {
  const RunState& state = run_state();
  Report& report = run.report;
  const ItemCounts& counts = run.counts;
  std::string summary = "(***) " + state.item_name +
                        ": NoSystems=" + std::to_string(counts.systems) +
                        ", Processed=" + std::to_string(counts.processed) +
                        ", Failed=" + std::to_string(counts.failed);
  if (!run.first_failure.empty()) summary += " - " + run.first_failure;
  int exit_code = 0;
  if (report.strict_prtg() && counts.processed == 0 && counts.failed > 0) {
    report.set_error_ending(summary);
    report.print_document();
    exit_code = kFailureExitCode;
  } else {
    // The summary is all the document holds.
    report.clear_document();
    report.begin_text();
    report.append_document(summary);
    report.end_text();
    report.end_document();
    report.print_document("\n");
  }
  if (state.console_echo) {
    report.print_console("\n* " + platform::time_of_day() + " SAP " + kProgramName +
                         " now processed...\n");
  }
  return exit_code;
}

}  // namespace

int run_items(const SystemListing& listing, const Settings& settings, ReportOutput& output,
              CheckObserver& observer) {
  RunState& state = run_state();
  take_parameter_text(state);
  Report report(report_style_of(state, settings), output);
  // The strict PRTG mode does not check systems for an item no system can report: a sensor
  // without channels that PRTG would show green.
  if (report.strict_prtg() && !measurement_named(state.item_name)) {
    return report.report_failure(Failure{msg::unknown_item(state.item_name)}, state.console_echo);
  }
  print_preamble(report);
  ItemRun run{report, observer, settings.password_key, listing.display_name_mode, {}, {}, {}};
  // The entries are taken by moving through the list: each system costs the same, however
  // long the list is. A last entry without its '#' is still an entry.
  const std::string& systems = listing.systems;
  std::size_t position = 0;
  while (position < systems.size()) {
    std::size_t end = systems.find('#', position);
    if (end == std::string::npos) end = systems.size();
    run_system(systems.substr(position, end - position), run);
    position = end + 1;
  }
  return end_item_run(run);
}

}  // namespace kolvameno
