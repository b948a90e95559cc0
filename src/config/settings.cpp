#include "config/settings.h"

#include <optional>
#include <string>
#include <string_view>

#include "base/ascii.h"
#include "base/key_value.h"
#include "base/text_encoding.h"
#include "base/platform/files.h"
#include "base/platform/installation.h"
#include "report/messages.h"

namespace kolvameno {

namespace {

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

// Kolvameno.cfg's lines. A repeated key is refused after the check that it is a key of the
// settings at all.
constexpr KeyValueFormat kSettingsFormat{.comment_marks = ";#",
                                         .key_case = KeyCase::Any,
                                         .repeated_keys = RepeatedKeys::Marked};

}  // namespace

MaybeFailure parse_settings(std::string_view text, Settings& out, std::string_view file_name) {
  if (saved_as_utf16(text)) {
    return Failure::unreadable(msg::settings_unreadable(file_name), utf16_refusal(file_name));
  }
  Settings parsed;
  KeyValueReader reader(text, kSettingsFormat);
  while (const std::optional<KeyValueLine> line = reader.next()) {
    const int line_number = line->number;
    if (line->kind != LineKind::Setting || line->key.empty()) {
      return Failure{msg::settings_malformed_line(file_name, line_number)};
    }
    const std::string_view key = line->key;
    const std::string_view value = line->value;

    const std::string name = setting_named(key);
    if (name.empty()) return Failure{msg::settings_unknown_key(file_name, line_number, key)};
    // OutputMode and outputmode, Drive.d and Drive.D, are the same setting.
    if (line->repeated) return Failure{msg::settings_duplicate_key(file_name, line_number, key)};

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
  KeyValueReader reader(text, kSettingsFormat);
  while (const std::optional<KeyValueLine> line = reader.next()) {
    if (line->kind == LineKind::Setting && setting_named(line->key) == "Strict" &&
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
