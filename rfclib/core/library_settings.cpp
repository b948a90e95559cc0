#include "rfclib/core/library_settings.h"

#include <charconv>

#include "base/ascii.h"
#include "base/key_value.h"
#include "base/text_encoding.h"
#include "base/visible_text.h"
#include "base/platform/installation.h"

namespace rfc32 {

namespace {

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
  // Without the executable's directory the file cannot be looked for (the working directory
  // is not the place of the library's settings): refused, as Kolvameno.cfg is, not taken for
  // absent, so that every open fails with the reason.
  s.settings = settings_from_file(
      kolvameno::platform::read_installation_file(kSettingsFileName, kSettingsFileLimit),
      s.error);
}

// Reads `value` into the setting `key` names (in any letter case, as Kolvameno.cfg's keys);
// false, with `problem`, for an unknown key or a value it cannot have.
bool set_value(LibrarySettings& settings, std::string_view key, std::string_view value,
               std::string& problem) {
  using kolvameno::equals_ignoring_case;
  const bool connect = equals_ignoring_case(key, "ConnectTimeoutMs");
  if (connect || equals_ignoring_case(key, "CallTimeoutMs")) {
    const std::string name = connect ? "ConnectTimeoutMs" : "CallTimeoutMs";
    const int largest = connect ? kMaxConnectTimeoutMs : kMaxCallTimeoutMs;
    int parsed = 0;
    const char* last = value.data() + value.size();
    const auto [stop, failure] = std::from_chars(value.data(), last, parsed);
    if (value.empty() || failure != std::errc() || stop != last || parsed < 1 ||
        parsed > largest) {
      problem = name + " must be 1 to " + std::to_string(largest) + " ms";
      return false;
    }
    (connect ? settings.timeouts.connect_ms : settings.timeouts.call_ms) = parsed;
    return true;
  }
  if (equals_ignoring_case(key, "Backend")) {
    if (equals_ignoring_case(value, "Simulator")) {
      settings.backend = BackendKind::Simulator;
    } else if (equals_ignoring_case(value, "NwRfc")) {
      settings.backend = BackendKind::NwRfc;
    } else {
      problem = "Backend must be Simulator or NwRfc";
      return false;
    }
    return true;
  }
  if (equals_ignoring_case(key, "NwRfcLibrary")) {
    if (value.empty()) {
      problem = "NwRfcLibrary names no library";
      return false;
    }
    settings.nwrfc_library = std::string(value);
    return true;
  }
  problem = "unknown key " + kolvameno::visible_text(key);
  return false;
}

}  // namespace

std::optional<LibrarySettings> parse_settings(std::string_view text, std::string& error) {
  LibrarySettings settings;
  // A value is checked before the key is refused as given twice.
  constexpr kolvameno::KeyValueFormat kFormat{.comment_marks = ";#",
                                              .key_case = kolvameno::KeyCase::Any,
                                              .repeated_keys = kolvameno::RepeatedKeys::Marked};
  kolvameno::KeyValueReader reader(text, kFormat);
  while (const std::optional<kolvameno::KeyValueLine> line = reader.next()) {
    const std::string where = "line " + std::to_string(line->number) + ": ";
    if (line->kind != kolvameno::LineKind::Setting) {
      error = where + "not Key=Value";
      return std::nullopt;
    }
    std::string problem;
    if (!set_value(settings, line->key, line->value, problem)) {
      error = where + problem;
      return std::nullopt;
    }
    if (line->repeated) {
      error = where + std::string(line->key) + " given twice";
      return std::nullopt;
    }
  }
  return settings;
}

std::optional<LibrarySettings> settings_from_file(
    const kolvameno::platform::InstallationFile& file, std::string& error) {
  // Absent: the defaults. Anything else that cannot be read whole (a directory, a FIFO, a
  // file past the bound) is refused with its reason, never read in part or taken as absent.
  if (!file.exists) return LibrarySettings{};
  if (!file.content) {
    error = std::string(kSettingsFileName) + " " + file.reason;
    return std::nullopt;
  }
  if (kolvameno::saved_as_utf16(*file.content)) {
    error = kolvameno::utf16_refusal(kSettingsFileName);
    return std::nullopt;
  }
  std::optional<LibrarySettings> settings = parse_settings(*file.content, error);
  if (!settings) error = std::string(kSettingsFileName) + " " + error;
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
