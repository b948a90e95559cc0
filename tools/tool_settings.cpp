#include <fstream>

#include "tools/commands.h"
#include "config/settings.h"

namespace kolvameno::tool {

std::optional<std::string> load_tool_settings(const std::optional<std::string>& config_file) {
  if (!config_file) {
    if (MaybeFailure failure = load_settings()) {
      return "settings beside " + std::string(kToolName) + ": " + failure->message;
    }
    return std::nullopt;
  }
  std::ifstream text(*config_file, std::ios::binary);
  if (!text) return "cannot read the settings file " + *config_file;
  Settings loaded;
  if (MaybeFailure failure = parse_settings(text, loaded)) {
    return "settings file " + *config_file + ": " + failure->message;
  }
  apply_settings(loaded);
  return std::nullopt;
}

}  // namespace kolvameno::tool
