// try: one check as the sensor beside the tool makes it, with the sensor's own start-up and
// runs (run/startup.h), and what each step found.
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/platform/console.h"
#include "base/platform/files.h"
#include "base/platform/installation.h"
#include "base/rfc_files.h"
#include "config/settings.h"
#include "report/output_mode.h"
#include "report/report_output.h"
#include "rfc/connection.h"
#include "rfc/error_report.h"
#include "rfc32.h"
#include "run/check_observer.h"
#include "run/startup.h"
#include "tools/commands.h"
#include "tools/profile_display.h"
#include "tools/prtg_reading.h"

namespace kolvameno::tool {

namespace {

#ifdef _WIN32
constexpr const char* kSensorProgram = "kolvameno.exe";
#else
constexpr const char* kSensorProgram = "kolvameno";
#endif

// What the check prints, kept to be shown at the end.
class CapturedOutput final : public ReportOutput {
 public:
  void print(std::string_view text) override { out.append(text); }
  void print_error(std::string_view text) override { err.append(text); }
  void flush() override {}
  // The trace is written as the check writes it: try leaves what a check leaves.
  void trace_error(std::string_view where, std::string_view key,
                   std::string_view message) override {
    trace_.trace_error(where, key, message);
  }

  std::string out;
  std::string err;

 private:
  StandardOutput trace_;
};

// Whether a file `name` lies in `directory` (the executable's, ending in its separator).
bool lies_in(const std::string& directory, const std::string& name) {
  std::error_code error;
  return !directory.empty() && std::filesystem::exists(directory + name, error);
}

// A path as the sensor names it, with the native path it stands for where that differs.
std::string shown_path(const std::string& windows_path) {
  const std::optional<std::string> native = platform::native_path(windows_path);
  if (!native) return windows_path + " (on a drive without a directory)";
  if (*native == windows_path) return windows_path;
  return windows_path + " (" + *native + ")";
}

// The library's last error in one line: its key and message; nothing when it has none.
std::string library_reason() {
  const RfcErrorText error = rfc_last_error();
  const std::string& key = error.key;
  const std::string& message = error.message;
  if (key.empty() && message.empty()) return "";
  return key.empty() ? message : message.empty() ? key : key + ": " + message;
}

std::string milliseconds(std::int32_t from, std::int32_t to) {
  return std::to_string(to - from) + " ms";
}

class Trial final : public CheckObserver {
 public:
  explicit Trial(ToolIo& io) : io_(io) {}

  void command_line_read(const AskedCheck& check) override { asked_ = check; }

  void settings_read(const Settings& settings, const MaybeFailure& failure) override {
    settings_ = settings;
    const std::string directory = platform::executable_directory();
    say("Settings, read beside this tool in " +
        (directory.empty() ? std::string("(a directory that cannot be found)") : directory) +
        ":");
    if (failure) {
      say_failure("  " + std::string(kSettingsFileName) + ": ", *failure);
    } else {
      say("  " + std::string(kSettingsFileName) + ": " +
          (lies_in(directory, kSettingsFileName) ? "read" : "absent, the defaults") +
          ": OutputMode=" + std::string(output_mode_name(settings.output_mode)) +
          ", Strict=" + (settings.strict ? "Yes" : "No"));
    }
    say("  " + std::string(kLibrarySettingsFileName) + ": " +
        (lies_in(directory, kLibrarySettingsFileName) ? "present"
                                                      : "absent, the library's defaults"));
    const char* description = RfcLibraryDescription();
    std::string_view lines = description != nullptr ? description : "";
    while (!lines.empty()) {
      const std::size_t end = lines.find('\n');
      say("  " + std::string(lines.substr(0, end)));
      lines.remove_prefix(end == std::string_view::npos ? lines.size() : end + 1);
    }
    if (!directory.empty() && !lies_in(directory, kSensorProgram)) {
      say("  Warning: no " + std::string(kSensorProgram) +
          " lies beside this tool: the check is made as a sensor in this directory would "
          "make it");
    }
  }

  void profile_located(const ProfileRequest& request, const LocatedProfile& profile,
                       const MaybeFailure& failure) override {
    std::string kind = "a single check";
    if (asked_.item_run) {
      kind = asked_.global_listing ? "the global listing of an item run"
                                   : "the item profile of an item run";
    }
    say("Profile " + asked_.profile_name + " (" + kind + "), " +
        (request.in_custom_sensor_directory
             ? "looked for in PRTG's custom-sensor directory:"
             : "opened where the command line names it:"));
    // A name without a directory is looked for in the working directory, named when the
    // system tells it.
    const std::string cwd = platform::working_directory();
    const std::string named = cwd.empty() ? std::string() : " (" + cwd + ")";
    const auto where = [&request, &named](const std::string& path) {
      return path == request.profile_name ? path + " in the working directory" + named
                                          : shown_path(path);
    };
    for (const ProfileAttempt& attempt : profile.attempts) {
      say("  tried " + where(attempt.path) + ": " + (attempt.opened ? "found" : "not there"));
    }
    if (failure) {
      say_failure("  ", *failure);
      return;
    }
    say("  used " + where(profile.path));
  }

  void system_profile_read(const SystemProfile& profile, const MaybeFailure& failure) override {
    if (failure) {
      say_failure("  read: ", *failure);
      return;
    }
    say("  read: destination " + shown_value(profile.destination) + ", client " +
        shown_value(profile.client) + ", user " + shown_value(profile.user) + ", mode " +
        shown_value(profile.mode) + ", host " + shown_value(profile.hostname) +
        ", system number " + shown_value(profile.sysnr));
    say_destination_file(profile);
  }

  void listing_read(const SystemListing& listing, const MaybeFailure& failure) override {
    if (failure) {
      say_failure("  read: ", *failure);
      return;
    }
    std::string systems = listing.systems;
    for (char& c : systems) {
      if (c == '#') c = ' ';
    }
    while (!systems.empty() && systems.back() == ' ') systems.pop_back();
    say("  read: item " + listing.item_name + ", systems " + systems);
  }

  // The single run's system alone; each of an item run's under its entry's name.
  void system_checked(const std::string& name, const MaybeFailure& profile_failure,
                      const SystemResult& result) override {
    ++checked_systems_;
    if (!result.ok()) failed_systems_.push_back(name);
    const std::string reason = library_reason();
    std::string indent;
    if (asked_.item_run) {
      say("System " + name + ":");
      indent = "  ";
    }
    if (profile_failure) say_failure(indent + "profile: ", *profile_failure);
    if (!result.opened) {
      // An open that failed before it asked the library says why itself; the library's last
      // error is then an earlier failure's (an item run's system before), or none.
      const std::string why = result.open_failure.empty() ? reason : result.open_failure;
      say(indent + "Logon: failed after " + milliseconds(result.start_clock, result.open_clock) +
          (why.empty() ? "" : ": " + why));
      return;
    }
    say(indent + "Logon: done in " + milliseconds(result.start_clock, result.open_clock));
    const std::string& code = result.transaction_code;
    const std::string call =
        indent + "Call of " + (code.empty() ? "no transaction (TRANID=)" : code);
    if (!result.check) {
      say(call + ": not made");
    } else if (result.check->ok()) {
      say(call + ": done in " + milliseconds(result.open_clock, result.call_clock));
    } else {
      say(call + ": failed after " + milliseconds(result.open_clock, result.call_clock) + ": " +
          result.check->error_text);
      if (!reason.empty()) say(indent + "  the library's last error: " + reason);
    }
    say(indent + "Logoff: done in " + milliseconds(result.call_clock, result.closed_clock));
  }

  // Shows what the check printed and whether PRTG reads it; returns the tool's exit code
  // for the check's `exit_code`: 0 only for a check that succeeded, every system it checked
  // with it (an item run ends with 0 however many failed), with a result PRTG reads (in the
  // XML output modes).
  int finish(int exit_code) {
    say("Standard output of the check (exit code " + std::to_string(exit_code) + "):");
    io_.out << output.out;
    if (!output.out.empty() && output.out.back() != '\n') io_.out << '\n';
    if (!output.err.empty()) {
      say("Standard error of the check (PRTG keeps it out of the result):");
      io_.out << output.err;
      if (output.err.back() != '\n') io_.out << '\n';
    }
    bool readable = true;
    const OutputMode mode = settings_.output_mode;
    if (mode == OutputMode::Dunmoric || mode == OutputMode::Ferrask) {
      say("PRTG reads it: no, the output mode " + std::string(output_mode_name(mode)) +
          " writes text lines, not PRTG's XML");
    } else if (const std::optional<std::string> problem = prtg_reading_problem(output.out)) {
      readable = false;
      say("PRTG reads it: no, " + *problem);
      if (asked_.console_echo) {
        say("  the marks # @ $ % print progress lines for a check by hand; PRTG starts the "
            "sensor without them");
      }
      if (!settings_.strict) {
        say("  Strict=Yes in " + std::string(kSettingsFileName) +
            " keeps every result one document PRTG reads");
      }
    } else {
      say("PRTG reads it: yes, one well-formed XML document <Prtg> in UTF-8 with nothing "
          "outside it");
    }
    const bool succeeded = exit_code == 0 && failed_systems_.empty();
    if (asked_.item_run && !failed_systems_.empty()) {
      std::string names;
      for (const std::string& name : failed_systems_) names += (names.empty() ? "" : ", ") + name;
      say("The check failed: " + std::to_string(failed_systems_.size()) + " of " +
          std::to_string(checked_systems_) + " systems checked failed: " + names);
    } else {
      say(succeeded ? "The check succeeded." : "The check failed.");
    }
    io_.out.flush();
    return succeeded && readable ? kExitOk : kExitFailed;
  }

  // One line of the trial's own; each is seen as soon as its step is made (a logon may
  // take seconds).
  void say(const std::string& line) {
    io_.out << line << '\n';
    io_.out.flush();
  }

  // A failure's message and, on a line of its own, what the message does not say (the line
  // of a profile, the directories tried), whatever the output mode.
  void say_failure(const std::string& prefix, const Failure& failure) {
    say(prefix + failure.message);
    if (!failure.reason.empty()) say(std::string(prefix.size(), ' ') + "why: " + failure.reason);
  }

  CapturedOutput output;

 private:
  // The per-destination file, as the open will look for it; and one beside the sensor,
  // where every other file goes, which the sensor does not read.
  void say_destination_file(const SystemProfile& profile) {
    const std::optional<std::string> name = destination_file_name(profile);
    // The working directory, named when the system tells it.
    const std::string cwd = platform::working_directory();
    const std::string here = "the working directory" + (cwd.empty() ? "" : " (" + cwd + ")");
    if (!name) {
      say("Per-destination file: none (the destination " + shown_value(profile.destination) +
          " names no file), logon by host and system number");
      return;
    }
    std::FILE* file = platform::open_binary_read(*name, kDestinationFileLimit);
    if (file != nullptr) {
      std::fclose(file);
      say("Per-destination file " + *name + ": found in " + here +
          ": logon by destination through " + kSapRfcIniName);
      return;
    }
    const std::string limit = std::to_string(kDestinationFileLimit >> 20) + " MiB";
    say("Per-destination file " + *name + ": " +
        (platform::file_exists(*name)
             ? "in " + here + " but no regular file within " + limit + ", so not used"
             : "none in " + here) +
        ": logon by host and system number");
    const std::string directory = platform::executable_directory();
    if (lies_in(directory, *name)) {
      say("  Warning: " + *name + " lies beside the sensor (" + directory +
          ") but the sensor reads it from " + here);
    }
  }

  ToolIo& io_;
  AskedCheck asked_;
  Settings settings_;
  std::size_t checked_systems_ = 0;          // systems opened, checked and closed
  std::vector<std::string> failed_systems_;  // of them, those whose result is not "OK"
};

// The trial under way, for the end of the process: the RFC error report ends the check's
// process from inside the library's call, and the trial still shows what it got.
Trial* running_trial = nullptr;

void finish_at_process_end(int exit_code) {
  if (running_trial == nullptr) return;
  running_trial->say("The RFC library's error report ended the check.");
  running_trial->finish(exit_code);
}

}  // namespace

int run_try(const CommandLine& line, ToolIo& io) {
  if (line.operands.empty()) return bad_use(io, "try", "try needs the profile NAME");
  // The platform's standard output takes its buffer before anything is written to it: the
  // end of the process flushes through it.
  platform::flush_output();
  Trial trial(io);
  running_trial = &trial;
  platform::set_process_ending(&finish_at_process_end);
  const int exit_code = run_sensor(line.operands, trial.output, &trial);
  platform::set_process_ending(nullptr);
  running_trial = nullptr;
  return trial.finish(exit_code);
}

}  // namespace kolvameno::tool
