/*
 * Refuses any path that is not full before the platform's loader sees it, then wraps the loader's
 * handle, null on failure.
 */
#include "base/platform/shared_library.h"

#include "base/platform/installation.h"
#include "base/platform/shared_library_native.h"

namespace kolvameno::platform {

SharedLibrary load_shared_library(const std::string& full_path, std::string& error) {
  if (path_kind(full_path) != PathKind::Full) {
    error = "not a full path";
    return {};
  }
  return SharedLibrary{shared_library_native::load(full_path, error)};
}

}  // namespace kolvameno::platform
