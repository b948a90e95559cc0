#include "run/item_run.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "base/ascii.h"
#include "base/platform/clock.h"
#include "base/platform/console.h"
#include "base/platform/files.h"
#include "config/system_profile.h"
#include "report/channels.h"
#include "report/console_lines.h"
#include "report/result_document.h"
#include "run/keywords.h"
#include "run/run_state.h"
#include "run/system_check.h"

namespace kolvameno {

namespace {

constexpr std::string_view kCloseTimeItem = "RFC-Close Time";
constexpr std::string_view kResponseTimeItem = "Response Time";

// The counters of the summary.
struct ItemCounts {
  std::uint32_t systems = 0;    // list entries taken
  std::uint32_t processed = 0;  // checked, and the item's channel written
  std::uint32_t failed = 0;     // profile found, but not processed
};

// The eight time characters of the start-up line "* hh:mm:ss SAP ...".
std::string startup_time() {
  const std::string& line = startup_line();
  return line.size() > 2 ? line.substr(2, 8) : std::string();
}

// The preamble: the listing's parameter text becomes the run's, the console lines, and the
// document head printed at once.
void begin_item_run() {
  RunState& state = run_state();
  state.run_parameters = upper_cased(state.raw_parameters.text());
  if (state.console_echo) print_console(startup_line() + "\n");

  // Only the typed text loses its colons and its " @" tail; the keyword searches still see
  // them in run_parameters.
  state.raw_parameters.replace_in_text(':', ' ');
  const std::size_t at = state.raw_parameters.text().find(" @");
  if (at != std::string_view::npos) state.raw_parameters.set_end(at);
  if (state.console_echo) {
    print_console("* " + startup_time() + " " + std::string(state.raw_parameters.text()) +
                  " State=Executing\n");
  }

  set_report_style(report_style_of(state));
  BeginDocument();
  platform::print(document_text() + "\n");
  platform::flush_output();
  clear_document();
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

const char* state_of(bool failed, bool run_ok, bool item_found) {
  if (failed || !run_ok) return "Rfc Failure";
  if (!item_found) return "Not Found";
  return "Processed";
}

// One listed system: profile, open, check, close, the item's channel and the counters. An
// entry without a profile that can be opened is only taken.
void run_system(const std::string& entry, DisplayNameMode mode, ItemCounts& counts) {
  const RunState& state = run_state();
  ++counts.systems;
  if (entry.empty()) return;
  std::unique_ptr<platform::TextFile> file = platform::open_text(state.profile_directory + entry);
  if (!file) return;

  // Every field starts empty for each system: nothing of the previous profile carries over.
  SystemProfile profile;
  // In the item run a profile failure marks the system failed; its message is not shown.
  bool failed = read_system_profile(*file, kItemRunPieceWidth, entry, profile).has_value();
  file.reset();

  const std::string display = display_name(mode, entry, profile);
  std::string console_line;
  if (state.console_echo) {
    console_line = "* " + platform::time_of_day() + " " + entry + ", " + profile.hostname +
                   ", " + profile.destination + ", " + profile.sysnr + ", " + profile.client;
  }

  // The open is made even for a profile that failed its tests; the system counts as failed
  // either way, but is not checked.
  SystemSteps steps;
  steps.check_allowed = !failed;
  steps.item = ItemReporting{state.item_name, display};
  const SystemResult result = check_system(profile, steps);
  if (!result.opened || (result.check && !result.check->ok())) failed = true;
  bool item_found = result.check && result.check->item_found;

  // Close and response times are reported for failed systems too.
  const std::int32_t close_time = platform::elapsed_ms() - result.call_clock;
  if (state.item_name == kCloseTimeItem) {
    item_found = true;
    print_item_channel(display, close_time);
  }
  const std::int32_t response_time = platform::elapsed_ms() - result.start_clock;
  if (state.item_name == kResponseTimeItem) {
    item_found = true;
    print_item_channel(display, response_time);
  }

  if (!failed && result.ok() && item_found) {
    ++counts.processed;
  } else {
    ++counts.failed;
  }

  if (state.console_echo) {
    print_console("\n" + console_line + " State=" + state_of(failed, result.ok(), item_found) +
                  "\n");
    platform::flush_output();
  }
}

int end_item_run(const ItemCounts& counts) {
  const RunState& state = run_state();
  // Whatever the checks left in the document (a text element, an error text) is dropped.
  clear_document();
  BeginText();
  append_document("(***) " + state.item_name + ": NoSystems=" + std::to_string(counts.systems) +
                  ", Processed=" + std::to_string(counts.processed) +
                  ", Failed=" + std::to_string(counts.failed));
  EndText();
  EndDocument();
  platform::print(document_text() + "\n");
  if (state.console_echo) {
    print_console("\n* " + platform::time_of_day() + " SAP " + kProgramName +
                  " now processed...\n");
  }
  return 0;
}

}  // namespace

int run_items(const SystemListing& listing) {
  begin_item_run();
  ItemCounts counts;
  // The entries are taken by moving through the list: each system costs the same, however
  // long the list is. A last entry without its '#' is still an entry.
  const std::string& systems = listing.systems;
  std::size_t position = 0;
  while (position < systems.size()) {
    std::size_t end = systems.find('#', position);
    if (end == std::string::npos) end = systems.size();
    run_system(systems.substr(position, end - position), listing.display_name_mode, counts);
    position = end + 1;
  }
  return end_item_run(counts);
}

}  // namespace kolvameno
