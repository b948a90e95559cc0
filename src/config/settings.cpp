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

Settings& current() {
  static Settings state;
  return state;
}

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

// The index of the drive that a key "Drive.X" names (either case), or nothing.
std::optional<std::size_t> drive_of(std::string_view key) {
  constexpr std::string_view prefix = "Drive.";
  if (key.size() != prefix.size() + 1 || key.substr(0, prefix.size()) != prefix) {
    return std::nullopt;
  }
  const char letter = upper_case(key.back());
  if (letter < 'A' || letter > 'Z') return std::nullopt;
  return static_cast<std::size_t>(letter - 'A');
}

}  // namespace

const Settings& settings() { return current(); }

MaybeFailure parse_settings(std::string_view text, Settings& out) {
  Settings parsed;
  std::set<std::string> seen;
  int line_number = 0;
  // Line by line, each up to its LF (a last line without one counts too).
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++line_number;
    // An editor may put a byte-order mark in front of the first line.
    if (line_number == 1 && line.substr(0, 3) == "\xEF\xBB\xBF") line.remove_prefix(3);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    line = trimmed(line);
    if (line.empty() || line.front() == ';' || line.front() == '#') continue;

    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) return Failure{msg::settings_malformed_line(line_number)};
    const std::string_view key = trimmed(line.substr(0, equals));
    const std::string_view value = trimmed(line.substr(equals + 1));
    if (key.empty()) return Failure{msg::settings_malformed_line(line_number)};

    const std::optional<std::size_t> drive = drive_of(key);
    if (key != "OutputMode" && key != "PasswordKey" && !drive) {
      return Failure{msg::settings_unknown_key(line_number, key)};
    }
    // Drive.d and Drive.D are the same setting.
    const std::string name = drive ? "Drive." + std::string(1, static_cast<char>('A' + *drive))
                                   : std::string(key);
    if (!seen.insert(name).second) return Failure{msg::settings_duplicate_key(line_number, key)};

    if (key == "OutputMode") {
      const std::optional<OutputMode> mode = output_mode_from_name(value);
      if (!mode) return Failure{msg::settings_bad_output_mode(line_number, value)};
      parsed.output_mode = *mode;
    } else if (key == "PasswordKey") {
      const std::optional<PasswordKey> password_key = password_key_from(value);
      if (!password_key) return Failure{msg::settings_bad_password_key(line_number)};
      parsed.password_key = *password_key;
    } else if (platform::maps_windows_paths()) {
      // A relative directory would change its meaning with the working directory.
      if (value.empty() || value.front() != '/') return Failure{msg::settings_bad_drive(line_number, key)};
      parsed.drives[*drive] = std::string(value);
    }
  }
  out = parsed;
  return std::nullopt;
}

MaybeFailure load_settings() {
  platform::InstallationFile file =
      platform::read_installation_file(kSettingsFileName, kSettingsFileLimit);
  Settings loaded;
  if (file.exists) {
    if (!file.content) return Failure{msg::settings_unreadable()};
    if (MaybeFailure failure = parse_settings(*file.content, loaded)) return failure;
  }
  apply_settings(loaded);
  return std::nullopt;
}

void apply_settings(const Settings& s) {
  current() = s;
  for (std::size_t index = 0; index < s.drives.size(); ++index) {
    platform::set_drive_directory(static_cast<char>('A' + index), s.drives[index]);
  }
}

}  // namespace kolvameno
