#include "base/platform/shared_library.h"

#include "base/platform/installation.h"
#include "base/platform/installation_native.h"
#include "base/platform/shared_library_native.h"

namespace kolvameno::platform {

SharedLibrary load_shared_library(const std::string& full_path, std::string& error) {
  if (path_kind(full_path) != PathKind::Full) {
    error = full_path + ": not a full path";
    return {};
  }
  std::string reason;
  void* handle = shared_library_native::load(full_path, reason);
  if (handle == nullptr) {
    // The file and what went wrong first, its directory last: a text that must be cut (a
    // line of the trace) keeps the reason.
    const std::size_t end = full_path.find_last_of(installation_native::kSeparators);
    error = full_path.substr(end + 1) + ": " + reason + " (in " + full_path.substr(0, end + 1) +
            ")";
  }
  return SharedLibrary{handle};
}

}  // namespace kolvameno::platform
