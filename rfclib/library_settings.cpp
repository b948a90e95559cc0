/*
 * Parses the timeout settings text and keeps one process-wide result of it. The first request for
 * the timeouts loads the file through settings_from_file and parse_settings; the outcome, good or
 * bad, is stored in a single State and handed out from then on. An override fills the same State,
 * so it wins whether it comes before or after the first load.
 */
#include "rfclib/library_settings.h"

#include <algorithm>
#include <charconv>

#include "base/platform/installation.h"
#include "base/key_value.h"

namespace rfc32 {

namespace {

using kolvameno::trim_blanks;

struct State {
  // True after a failed load too; timeouts is then empty and error holds the reason.
  bool loaded = false;
  std::optional<Timeouts> timeouts;
  std::string error;
};

State& state() {
  static State s;
  return s;
}

void load() {
  State& s = state();
  // Set ahead of both ways out: a bad file is not read again, and later callers get the same
  // error.
  s.loaded = true;
  namespace platform = kolvameno::platform;
  // Without the executable's directory there is no settings file to read (the working
  // directory is not the place of the library's settings).
  if (platform::executable_directory().empty()) {
    s.timeouts = Timeouts{};
    return;
  }
  s.timeouts = settings_from_file(
      platform::read_installation_file(kSettingsFileName, kSettingsFileLimit), s.error);
}

}  // namespace

std::optional<Timeouts> parse_settings(std::string_view text, std::string& error) {
  Timeouts timeouts;
  bool connect_seen = false;
  bool call_seen = false;
  int number = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    std::string_view line = text.substr(at, end - at);
    // Steps past the newline; for a last line without one, end is text.size(), so at becomes size
    // + 1 and the loop ends.
    at = end + 1;
    ++number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    line = trim_blanks(line);
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    const std::string where = "line " + std::to_string(number) + ": ";
    const auto equals = line.find('=');
    if (equals == std::string_view::npos) {
      error = where + "not Key=Value";
      return std::nullopt;
    }
    const std::string_view key = trim_blanks(line.substr(0, equals));
    const std::string_view value = trim_blanks(line.substr(equals + 1));
    int* target = nullptr;
    bool* seen = nullptr;
    int largest = 0;
    if (key == "ConnectTimeoutMs") {
      target = &timeouts.connect_ms;
      seen = &connect_seen;
      largest = kMaxConnectTimeoutMs;
    } else if (key == "CallTimeoutMs") {
      target = &timeouts.call_ms;
      seen = &call_seen;
      largest = kMaxCallTimeoutMs;
    } else {
      error = where + "unknown key " + std::string(key);
      return std::nullopt;
    }
    // A flag, not a comparison with the default, so that a key repeated with its default value is
    // caught too.
    if (*seen) {
      error = where + std::string(key) + " given twice";
      return std::nullopt;
    }
    *seen = true;
    int parsed = 0;
    const char* last = value.data() + value.size();
    // from_chars takes no plus sign and stops at the first non-digit: 5000ms parses as 5000 but
    // stop is not last, so it is refused. A number too large for int is reported in problem.
    const auto [stop, problem] = std::from_chars(value.data(), last, parsed);
    if (value.empty() || problem != std::errc() || stop != last || parsed < 1 ||
        parsed > largest) {
      error = where + std::string(key) + " must be 1 to " + std::to_string(largest) + " ms";
      return std::nullopt;
    }
    *target = parsed;
  }
  return timeouts;
}

std::optional<Timeouts> settings_from_file(const kolvameno::platform::InstallationFile& file,
                                          std::string& error) {
  // Absent: the defaults. Anything else that cannot be read whole (a directory, a FIFO, a
  // file past the bound) is refused with its reason, never read in part or taken as absent.
  if (!file.exists) return Timeouts{};
  if (!file.content) {
    error = std::string(kSettingsFileName) + " " + file.reason;
    return std::nullopt;
  }
  std::optional<Timeouts> timeouts = parse_settings(*file.content, error);
  if (!timeouts) error = std::string(kSettingsFileName) + " " + error;
  return timeouts;
}

std::optional<Timeouts> current_timeouts(std::string& error) {
  if (!state().loaded) load();
  if (!state().timeouts) error = state().error;
  return state().timeouts;
}

void override_timeouts(const Timeouts& timeouts) {
  // Keeps a later current_timeouts from loading the file over the override.
  state().loaded = true;
  state().timeouts = timeouts;
  state().error.clear();
}

}  // namespace rfc32
