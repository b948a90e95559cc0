#include "run/item_run.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "check/transaction_check.h"
#include "config/system_profile.h"
#include "base/platform/clock.h"
#include "base/platform/console.h"
#include "base/platform/files.h"
#include "report/channels.h"
#include "report/result_document.h"
#include "report/time_text.h"
#include "rfc/connection.h"
#include "rfc/error_report.h"
#include "run/run_state.h"
#include "base/ascii.h"

namespace kolvameno {

namespace {

constexpr const char* kUnit = "TimeResponse";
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
  const std::string& line = run_state().startup_line;
  return line.size() > 2 ? line.substr(2, 8) : std::string();
}

// The preamble: the listing's parameter text becomes the run's, the console lines, and the
// document head printed at once.
void begin_item_run() {
  RunState& state = run_state();
  state.run_parameters = upper_cased(state.raw_parameters.text());
  if (state.console_echo) platform::print(state.startup_line + "\n");

  // Only the typed text loses its colons and its " @" tail; the keyword searches still see
  // them in run_parameters.
  state.raw_parameters.replace_in_text(':', ' ');
  const std::size_t at = state.raw_parameters.text().find(" @");
  if (at != std::string_view::npos) state.raw_parameters.set_end(at);
  if (state.console_echo) {
    platform::print("* " + startup_time() + " " + std::string(state.raw_parameters.text()) +
                    " State=Executing\n");
  }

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

// Writes the item's channel for a time this run measures itself, printed at once.
void report_own_time(std::string_view item, std::int32_t milliseconds, SystemCheck& check) {
  if (run_state().item_name != item) return;
  check.item_found = true;
  clear_document();
  AddChannel(check.display_name, check.display_name, FormatMilliseconds(milliseconds), kUnit);
  platform::print(document_text());
  platform::flush_output();
  clear_document();
}

const char* state_of(bool failed, const SystemCheck& check) {
  if (failed || !check.run_ok) return "Rfc Failure";
  if (!check.item_found) return "Not Found";
  return "Processed";
}

// One listed system: profile, open, check, close, the item's channel and the counters. An
// entry without a profile that can be opened is only taken.
void run_system(const std::string& entry, DisplayNameMode mode, ItemCounts& counts) {
  RunState& state = run_state();
  ++counts.systems;
  if (entry.empty()) return;
  std::unique_ptr<platform::TextFile> file = platform::open_text(state.profile_directory + entry);
  if (!file) return;

  // Every field starts empty for each system: nothing of the previous profile carries over.
  SystemProfile profile;
  // In the item run a profile failure marks the system failed; its message is not shown.
  bool failed = read_system_profile(*file, kItemRunPieceWidth, entry, profile).has_value();
  file.reset();

  SystemCheck check;
  check.profile = &profile;
  check.display_name = display_name(mode, entry, profile);

  std::string console_line;
  if (state.console_echo) {
    console_line = "* " + platform::time_of_day() + " " + entry + ", " + profile.hostname +
                   ", " + profile.destination + ", " + profile.sysnr + ", " + profile.client;
  }

  check.start_clock = platform::elapsed_ms();
  install_rfc_environment();
  clear_document();
  check.run_ok = false;

  // The open is made even for a profile that failed its tests; the system counts as failed
  // either way, but is not checked.
  RfcHandle handle = open_connection(profile);
  check.open_clock = platform::elapsed_ms();
  if (handle == 0) failed = true;

  if (handle != 0 && !failed) {
    check.run_ok = false;
    check_transaction(handle, check);
    if (!check.run_ok) failed = true;
  }

  const std::int32_t call_clock = platform::elapsed_ms();
  if (handle != 0) close_connection(handle);

  // Close and response times are reported for failed systems too.
  report_own_time(kCloseTimeItem, platform::elapsed_ms() - call_clock, check);
  report_own_time(kResponseTimeItem, platform::elapsed_ms() - check.start_clock, check);

  if (!failed && check.run_ok && check.item_found) {
    ++counts.processed;
  } else {
    ++counts.failed;
  }

  if (state.console_echo) {
    platform::print("\n" + console_line + " State=" + state_of(failed, check) + "\n");
    platform::flush_output();
  }
}

[[noreturn]] void end_item_run(const ItemCounts& counts) {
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
    platform::print("\n* " + platform::time_of_day() + " SAP " + kProgramName +
                    " now processed...\n");
  }
  platform::exit_process(0);
}

}  // namespace

void run_items(SystemListing listing) {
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
  end_item_run(counts);
}

}  // namespace kolvameno
