#include "rfclib/library_settings.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <set>

#include "base/ascii.h"
#include "base/key_value.h"
#include "base/platform/installation.h"

namespace rfc32 {

namespace {

using kolvameno::trim_blanks;

struct State {
  bool loaded = false;
  std::optional<LibrarySettings> settings;
  std::string error;
};

State& state() {
  static State s;
  return s;
}

void load() {
  State& s = state();
  s.loaded = true;
  const std::string directory = kolvameno::platform::executable_directory();
  // Without the executable's directory there is no settings file to read (the working
  // directory is not the place of the library's settings).
  std::FILE* file =
      directory.empty() ? nullptr : std::fopen((directory + kSettingsFileName).c_str(), "rb");
  if (file == nullptr) {
    s.settings = LibrarySettings{};
    return;
  }
  std::string text;
  char buffer[4096];
  std::size_t n;
  // A settings file of more than 64 KiB is no settings file.
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0 && text.size() < 65536)
    text.append(buffer, n);
  std::fclose(file);
  std::string error;
  s.settings = parse_settings(text, error);
  if (!s.settings) s.error = std::string(kSettingsFileName) + " " + error;
}

}  // namespace

namespace {

// Reads `value` into the setting `key` names; false, with `problem`, for an unknown key or a
// value it cannot have.
bool set_value(LibrarySettings& settings, std::string_view key, std::string_view value,
               std::string& problem) {
  const std::string name(key);
  if (key == "ConnectTimeoutMs" || key == "CallTimeoutMs") {
    int parsed = 0;
    const char* last = value.data() + value.size();
    const auto [stop, failure] = std::from_chars(value.data(), last, parsed);
    if (value.empty() || failure != std::errc() || stop != last || parsed < 1 ||
        parsed > kMaxTimeoutMs) {
      problem = name + " must be 1 to " + std::to_string(kMaxTimeoutMs) + " ms";
      return false;
    }
    (key == "ConnectTimeoutMs" ? settings.timeouts.connect_ms : settings.timeouts.call_ms) = parsed;
    return true;
  }
  if (key == "Backend") {
    if (kolvameno::equals_ignoring_case(value, "Simulator")) {
      settings.backend = BackendKind::Simulator;
    } else if (kolvameno::equals_ignoring_case(value, "NwRfc")) {
      settings.backend = BackendKind::NwRfc;
    } else {
      problem = "Backend must be Simulator or NwRfc";
      return false;
    }
    return true;
  }
  if (key == "NwRfcLibrary") {
    if (value.empty()) {
      problem = "NwRfcLibrary names no library";
      return false;
    }
    settings.nwrfc_library = std::string(value);
    return true;
  }
  problem = "unknown key " + name;
  return false;
}

}  // namespace

std::optional<LibrarySettings> parse_settings(std::string_view text, std::string& error) {
  LibrarySettings settings;
  std::set<std::string, std::less<>> seen;
  int number = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    std::string_view line = text.substr(at, end - at);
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
    std::string problem;
    if (!set_value(settings, key, value, problem)) {
      error = where + problem;
      return std::nullopt;
    }
    if (!seen.emplace(key).second) {
      error = where + std::string(key) + " given twice";
      return std::nullopt;
    }
  }
  return settings;
}

std::optional<LibrarySettings> current_settings(std::string& error) {
  if (!state().loaded) load();
  if (!state().settings) error = state().error;
  return state().settings;
}

void override_settings(const LibrarySettings& settings) {
  State& s = state();
  s.loaded = true;
  s.settings = settings;
  s.error.clear();
}

void override_timeouts(const Timeouts& timeouts) {
  State& s = state();
  if (!s.settings) s.settings = LibrarySettings{};
  s.loaded = true;
  s.settings->timeouts = timeouts;
  s.error.clear();
}

}  // namespace rfc32
