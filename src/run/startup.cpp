#include "run/startup.h"

#include <string_view>
#include <utility>

#include "base/ascii.h"
#include "base/platform/clock.h"
#include "base/platform/installation.h"
#include "config/profile_location.h"
#include "config/sensor_listing.h"
#include "config/settings.h"
#include "config/system_profile.h"
#include "report/messages.h"
#include "report/report.h"
#include "run/item_run.h"
#include "run/keywords.h"
#include "run/program_options.h"
#include "run/run_state.h"
#include "run/single_run.h"

namespace kolvameno {

namespace {

constexpr std::string_view kProfileSuffix = ".P00";
constexpr std::string_view kGlobalProfile = "GLOBAL.P00";

ListingRequest listing_request(const RunState& state, platform::TextFile* open_file) {
  ListingRequest request;
  request.path = state.profile_path;
  request.open_file = open_file;
  request.global = state.profile_name == kGlobalListingName;
  request.item_name = state.item_name;
  request.sensor_key = first_word(state);
  request.second_argument = state.second_argument;
  return request;
}

// The listing's item name, and for a global listing its parameter text, become the run's.
void take_listing(const SystemListing& listing, RunState& state) {
  state.item_name = listing.item_name;
  if (listing.parameter_text) state.raw_parameters = ParameterText(*listing.parameter_text);
}

// The error document of a failure found before a run began, in the settings' output mode
// (no channel is selected in an error document), with the console lines of the command line
// as read by then.
int report_failure(const Failure& failure, const Settings& settings, ReportOutput& output) {
  Report report(ReportStyle{settings.output_mode, std::nullopt, settings.strict}, output);
  return report.report_failure(failure, run_state().console_echo);
}

// What the command line asked for, for a trial.
AskedCheck asked_check(const RunState& state) {
  AskedCheck check;
  check.profile_name = state.profile_name;
  check.item_run = state.item_mode;
  check.global_listing = state.profile_name == kGlobalListingName;
  check.console_echo = state.console_echo;
  return check;
}

// A check without a trial.
class NoObserver final : public CheckObserver {
 public:
  void command_line_read(const AskedCheck&) override {}
  void settings_read(const Settings&, const MaybeFailure&) override {}
  void profile_located(const ProfileRequest&, const LocatedProfile&,
                       const MaybeFailure&) override {}
  void system_profile_read(const SystemProfile&, const MaybeFailure&) override {}
  void listing_read(const SystemListing&, const MaybeFailure&) override {}
  void system_checked(const std::string&, const MaybeFailure&, const SystemResult&) override {}
};

}  // namespace

ProfileRequest profile_request(const RunState& state, const CommandLine& command_line,
                               OutputMode output_mode) {
  ProfileRequest request;
  request.directory_part = command_line.directory_part;
  request.profile_name = state.profile_name;
  request.in_custom_sensor_directory = output_mode == OutputMode::ExeXml && !state.console_trial;
  // A listing may hold far more than a system profile.
  if (state.item_mode) request.size_limit = kListingSizeLimit;
  return request;
}

MaybeFailure read_command_line(const std::vector<std::string>& arguments, CommandLine& out) {
  RunState& state = run_state();
  state = RunState{};
  state.started_at = platform::clock_reading();
  out = CommandLine{};

  if (arguments.empty()) return Failure{msg::profile_name_missing()};

  std::string profile_argument = arguments[0];
  if (arguments.size() > 1) {
    state.second_argument = arguments[1];
    state.run_parameters = arguments[1];
  }
  if (arguments.size() > 2) state.run_parameters += " " + arguments[2];
  state.raw_parameters = ParameterText(state.run_parameters);
  state.run_parameters = upper_cased(state.run_parameters);

  if (std::optional<std::string> item = item_keyword(state)) {
    state.item_mode = true;
    state.item_name = std::move(*item);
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
  state.console_echo = has_echo_mark(state);
  state.console_trial = has_trial_mark(state);
  return std::nullopt;
}

int run_sensor(const std::vector<std::string>& arguments, ReportOutput& output,
               CheckObserver* observer) {
  if (const std::optional<ProgramOption> option = program_option(arguments)) {
    output.print(*option == ProgramOption::Version
                     ? version_text()
                     : help_text(platform::executable_directory()));
    return 0;
  }
  NoObserver no_observer;
  CheckObserver& seen = observer != nullptr ? *observer : no_observer;

  // The command line comes first: the program name alone always gives Error 1001, whatever
  // the settings file holds (it is not read then), and a settings file that fails is
  // reported with the console lines the marks ask for, in the strict mode it asks for.
  Settings settings;
  CommandLine command_line;
  if (MaybeFailure failure = read_command_line(arguments, command_line)) {
    return report_failure(*failure, settings, output);
  }
  seen.command_line_read(asked_check(run_state()));
  const MaybeFailure settings_failure = load_settings(settings);
  seen.settings_read(settings, settings_failure);
  if (settings_failure) return report_failure(*settings_failure, settings, output);

  RunState& state = run_state();
  // The errors of location, listing and profile are documents of the run's mode too.
  const ProfileRequest request = profile_request(state, command_line, settings.output_mode);
  LocatedProfile profile;
  MaybeFailure located = locate_profile(request, profile);
  seen.profile_located(request, profile, located);
  if (located) return report_failure(*located, settings, output);
  state.profile_directory = profile.directory;
  state.profile_path = profile.path;

  if (!state.item_mode) {
    SystemProfile system;
    MaybeFailure failure = read_system_profile(*profile.file, kSingleRunPieceWidth,
                                               state.profile_name, settings.password_key,
                                               system);
    profile.file.reset();
    seen.system_profile_read(system, failure);
    if (failure) return report_failure(*failure, settings, output);
    SystemResult result;
    const int exit_code = run_single_system(system, settings, output, &result);
    seen.system_checked(state.profile_name, std::nullopt, result);
    return exit_code;
  }
  // The listing is read from the file as the profile location opened it.
  SystemListing listing;
  MaybeFailure failure = read_sensor_listing(listing_request(state, profile.file.get()), listing);
  profile.file.reset();
  seen.listing_read(listing, failure);
  if (failure) return report_failure(*failure, settings, output);
  take_listing(listing, state);
  return run_items(listing, settings, output, seen);
}

}  // namespace kolvameno
