#include "config/settings.h"

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "base/ascii.h"
#include "base/platform/files.h"
#include "base/platform/installation.h"
#include "report/messages.h"

namespace kolvameno {

namespace {

std::string_view trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<PasswordKey> password_key_from(std::string_view hex) {
  PasswordKey key{};
  if (hex.size() != key.size() * 2) return std::nullopt;
  for (std::size_t i = 0; i < key.size(); ++i) {
    const int high = hex_digit(hex[2 * i]);
    const int low = hex_digit(hex[2 * i + 1]);
    // A zero byte would leave its password characters in the clear.
    if (high < 0 || low < 0 || (high == 0 && low == 0)) return std::nullopt;
    key[i] = static_cast<std::uint8_t>(high * 16 + low);
  }
  return key;
}

// The index of the drive that a key "Drive.X" names (any letter case), or nothing.
std::optional<std::size_t> drive_of(std::string_view key) {
  constexpr std::string_view prefix = "Drive.";
  if (key.size() != prefix.size() + 1 || !equals_ignoring_case(key.substr(0, prefix.size()), prefix)) {
    return std::nullopt;
  }
  const char letter = upper_case(key.back());
  if (letter < 'A' || letter > 'Z') return std::nullopt;
  return static_cast<std::size_t>(letter - 'A');
}

// The key as the settings spell it ("OutputMode", "Drive.C"), whatever its letter case, or
// empty for no key of the settings.
std::string setting_named(std::string_view key) {
  for (std::string_view name : {"OutputMode", "PasswordKey", "Strict"}) {
    if (equals_ignoring_case(key, name)) return std::string(name);
  }
  if (const std::optional<std::size_t> drive = drive_of(key)) {
    return "Drive." + std::string(1, static_cast<char>('A' + *drive));
  }
  return std::string();
}

std::optional<bool> yes_or_no(std::string_view value) {
  if (equals_ignoring_case(value, "Yes")) return true;
  if (equals_ignoring_case(value, "No")) return false;
  return std::nullopt;
}

// One "Key=Value" line of the file, or nothing for a blank line or a comment.
struct SettingLine {
  bool malformed = false;
  std::string_view key;
  std::string_view value;
};

std::optional<SettingLine> setting_line(std::string_view line, int line_number) {
  // An editor may put a byte-order mark in front of the first line.
  if (line_number == 1 && line.substr(0, 3) == "\xEF\xBB\xBF") line.remove_prefix(3);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  line = trimmed(line);
  if (line.empty() || line.front() == ';' || line.front() == '#') return std::nullopt;
  SettingLine setting;
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) {
    setting.malformed = true;
    return setting;
  }
  setting.key = trimmed(line.substr(0, equals));
  setting.value = trimmed(line.substr(equals + 1));
  setting.malformed = setting.key.empty();
  return setting;
}

}  // namespace

MaybeFailure parse_settings(std::string_view text, Settings& out, std::string_view file_name) {
  Settings parsed;
  std::set<std::string> seen;
  int line_number = 0;
  // Line by line, each up to its LF (a last line without one counts too).
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    const std::string_view raw_line = text.substr(start, end - start);
    start = end + 1;
    ++line_number;
    const std::optional<SettingLine> line = setting_line(raw_line, line_number);
    if (!line) continue;
    if (line->malformed) return Failure{msg::settings_malformed_line(file_name, line_number)};
    const std::string_view key = line->key;
    const std::string_view value = line->value;

    const std::string name = setting_named(key);
    if (name.empty()) return Failure{msg::settings_unknown_key(file_name, line_number, key)};
    // OutputMode and outputmode, Drive.d and Drive.D, are the same setting.
    if (!seen.insert(name).second) {
      return Failure{msg::settings_duplicate_key(file_name, line_number, key)};
    }

    if (name == "OutputMode") {
      const std::optional<OutputMode> mode = output_mode_from_name(value);
      if (!mode) return Failure{msg::settings_bad_output_mode(file_name, line_number, value)};
      parsed.output_mode = *mode;
    } else if (name == "PasswordKey") {
      const std::optional<PasswordKey> password_key = password_key_from(value);
      if (!password_key) return Failure{msg::settings_bad_password_key(file_name, line_number)};
      parsed.password_key = *password_key;
    } else if (name == "Strict") {
      const std::optional<bool> strict = yes_or_no(value);
      if (!strict) return Failure{msg::settings_bad_strict(file_name, line_number, value)};
      parsed.strict = *strict;
    } else if (platform::maps_windows_paths()) {
      // A relative directory would change its meaning with the working directory.
      if (value.empty() || value.front() != '/') {
        return Failure{msg::settings_bad_drive(file_name, line_number, key)};
      }
      parsed.drives[*drive_of(key)] = std::string(value);
    }
  }
  out = parsed;
  return std::nullopt;
}

bool asks_for_strict(std::string_view text) {
  int line_number = 0;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    const std::optional<SettingLine> line =
        setting_line(text.substr(start, end - start), ++line_number);
    start = end + 1;
    if (line && !line->malformed && setting_named(line->key) == "Strict" &&
        yes_or_no(line->value) == true) {
      return true;
    }
  }
  return false;
}

MaybeFailure load_settings(Settings& out) {
  out = Settings{};
  platform::InstallationFile file =
      platform::read_installation_file(kSettingsFileName, kSettingsFileLimit);
  if (file.exists) {
    if (!file.content) return Failure{msg::settings_unreadable(kSettingsFileName)};
    if (MaybeFailure failure = parse_settings(*file.content, out)) {
      // The rest stays at the defaults; the strict mode asked for is kept for the error
      // document that reports the file.
      out.strict = asks_for_strict(*file.content);
      return failure;
    }
  }
  apply_drive_directories(out);
  return std::nullopt;
}

void apply_drive_directories(const Settings& settings) {
  for (std::size_t index = 0; index < settings.drives.size(); ++index) {
    platform::set_drive_directory(static_cast<char>('A' + index), settings.drives[index]);
  }
}

}  // namespace kolvameno
