#include "run/startup.h"

#include <string_view>
#include <utility>

#include "config/profile_location.h"
#include "config/sensor_listing.h"
#include "config/settings.h"
#include "config/system_profile.h"
#include "base/platform/clock.h"
#include "report/messages.h"
#include "run/item_run.h"
#include "run/run_state.h"
#include "run/single_run.h"
#include "base/ascii.h"

namespace kolvameno {

namespace {

// The longest ItemName: a rule of the sensor, not a buffer.
constexpr std::size_t kItemNameWidth = 90;

constexpr std::string_view kItemKeyword = "ITEM=";
constexpr std::string_view kProfileSuffix = ".P00";
constexpr std::string_view kGlobalProfile = "GLOBAL.P00";

// The value of "ITEM=" from the typed text, at the positions after the keyword in the
// upper-cased one: up to a blank, a comma, the end or 90 characters; ':' stands for a blank.
std::string item_name_after(std::size_t keyword) {
  const RunState& state = run_state();
  const std::string& upper = state.run_parameters;
  const std::string_view typed = state.raw_parameters.text();
  std::string name;
  for (std::size_t at = keyword + kItemKeyword.size();
       at < upper.size() && at < typed.size() && name.size() < kItemNameWidth; ++at) {
    if (upper[at] == ' ' || upper[at] == ',') break;
    name.push_back(typed[at] == ':' ? ' ' : typed[at]);
  }
  return name;
}

}  // namespace

MaybeFailure read_command_line(const std::vector<std::string>& arguments, CommandLine& out) {
  RunState& state = run_state();
  const std::string startup_line =
      "* " + platform::time_of_day() + " SAP " + kProgramName + " " + kVersionText;
  state = RunState{};
  state.startup_line = startup_line;
  out = CommandLine{};

  if (arguments.empty()) return msg::profile_name_missing();

  std::string profile_argument = arguments[0];
  if (arguments.size() > 1) {
    state.second_argument = arguments[1];
    state.run_parameters = arguments[1];
  }
  if (arguments.size() > 2) state.run_parameters += " " + arguments[2];
  state.raw_parameters = ParameterText(state.run_parameters);
  state.run_parameters = upper_cased(state.run_parameters);

  const std::size_t item = state.run_parameters.find(kItemKeyword);
  if (item != std::string::npos) {
    state.item_mode = true;
    state.item_name = item_name_after(item);
    profile_argument = kItemProfileName;
  }

  // A name without a four-character extension gets ".P00" (SAP1 becomes SAP1.P00).
  if (profile_argument.size() < 4 || profile_argument[profile_argument.size() - 4] != '.') {
    profile_argument.append(kProfileSuffix);
  }

  // The directory part ends at the last backslash; one in first position alone is part of
  // the name.
  std::string base_name = profile_argument;
  const std::size_t backslash = profile_argument.rfind('\\');
  if (backslash != std::string::npos && backslash > 0) {
    out.directory_part = profile_argument.substr(0, backslash + 1);
    base_name = profile_argument.substr(backslash + 1);
  }

  if (upper_cased(base_name) == kGlobalProfile) {
    state.item_mode = true;
    base_name = kGlobalListingName;
  }
  state.profile_name = std::move(base_name);

  state.output_mode = settings().output_mode;

  if (state.run_parameters.find_first_of("#@$%") != std::string::npos) {
    state.console_echo = true;
  }
  return std::nullopt;
}

void run_sensor(const std::vector<std::string>& arguments) {
  // The settings are read only when there is an argument, so that the program name alone
  // always gives Error 1001, whatever the settings file holds; the output mode they give
  // is taken as the command line is read.
  if (!arguments.empty()) {
    if (MaybeFailure failure = load_settings()) fail(*failure);
  }
  CommandLine command_line;
  if (MaybeFailure failure = read_command_line(arguments, command_line)) fail(*failure);

  std::unique_ptr<platform::TextFile> profile;
  if (MaybeFailure failure = locate_profile(command_line.directory_part, profile)) {
    fail(*failure);
  }

  RunState& state = run_state();
  if (!state.item_mode) {
    SystemProfile system;
    if (MaybeFailure failure =
            read_system_profile(*profile, kSingleRunPieceWidth, state.profile_name, system)) {
      fail(*failure);
    }
    profile.reset();
    run_single_system(system);
  }
  // The listing is read anew from profile_path.
  profile.reset();
  SystemListing listing;
  if (MaybeFailure failure = read_sensor_listing(listing)) fail(*failure);
  run_items(std::move(listing));
}

}  // namespace kolvameno
