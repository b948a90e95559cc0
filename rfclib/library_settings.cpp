#include "rfclib/library_settings.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "base/platform/installation.h"
#include "base/key_value.h"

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

std::optional<LibrarySettings> parse_settings(std::string_view text, std::string& error) {
  LibrarySettings settings;
  Timeouts& timeouts = settings.timeouts;
  bool connect_seen = false;
  bool call_seen = false;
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
    int* target = nullptr;
    bool* seen = nullptr;
    if (key == "ConnectTimeoutMs") {
      target = &timeouts.connect_ms;
      seen = &connect_seen;
    } else if (key == "CallTimeoutMs") {
      target = &timeouts.call_ms;
      seen = &call_seen;
    } else {
      error = where + "unknown key " + std::string(key);
      return std::nullopt;
    }
    if (*seen) {
      error = where + std::string(key) + " given twice";
      return std::nullopt;
    }
    *seen = true;
    int parsed = 0;
    const char* last = value.data() + value.size();
    const auto [stop, problem] = std::from_chars(value.data(), last, parsed);
    if (value.empty() || problem != std::errc() || stop != last || parsed < 1 ||
        parsed > kMaxTimeoutMs) {
      error = where + std::string(key) + " must be 1 to " + std::to_string(kMaxTimeoutMs) + " ms";
      return std::nullopt;
    }
    *target = parsed;
  }
  return settings;
}

std::optional<LibrarySettings> current_settings(std::string& error) {
  if (!state().loaded) load();
  if (!state().settings) error = state().error;
  return state().settings;
}

void override_timeouts(const Timeouts& timeouts) {
  State& s = state();
  if (!s.settings) s.settings = LibrarySettings{};
  s.loaded = true;
  s.settings->timeouts = timeouts;
  s.error.clear();
}

}  // namespace rfc32
