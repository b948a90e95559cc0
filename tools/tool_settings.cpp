#include <string>

#include "base/platform/regular_file.h"

#include "tools/commands.h"
#include "config/settings.h"

namespace kolvameno::tool {

MaybeFailure load_tool_settings(const std::optional<std::string>& config_file, Settings& out) {
  if (!config_file) {
    if (MaybeFailure failure = load_settings(out)) {
      return Failure{"settings beside " + std::string(kToolName) + ": " + failure->message};
    }
    return std::nullopt;
  }
  // Read whole within the bound of a settings file, as the sensor reads its own.
  platform::FileContent content = platform::read_regular_file(*config_file, kSettingsFileLimit);
  if (!content.bytes) {
    return Failure{"cannot read the settings file " + *config_file + ": it " + content.reason};
  }
  const std::string& text = *content.bytes;
  // The sensor's message, naming the file read.
  if (MaybeFailure failure = parse_settings(text, out, *config_file)) return failure;
  apply_drive_directories(out);
  return std::nullopt;
}

}  // namespace kolvameno::tool
