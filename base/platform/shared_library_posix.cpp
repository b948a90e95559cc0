#include <dlfcn.h>

#include "base/platform/shared_library.h"
#include "base/platform/shared_library_native.h"

namespace kolvameno::platform {

void* SharedLibrary::symbol(const char* name) const {
  return handle != nullptr ? dlsym(handle, name) : nullptr;
}

std::string shared_library_file_name(const std::string& name) { return "lib" + name + ".so"; }

}  // namespace kolvameno::platform

namespace kolvameno::platform::shared_library_native {

void* load(const std::string& full_path, std::string& reason) {
  // Every reference bound at once, so that a library that cannot be used fails here and not
  // at its first call; its symbols stay its own.
  void* handle = dlopen(full_path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* why = dlerror();
    reason = why != nullptr ? why : "cannot be loaded";
    // dlerror() leads with the path the caller names anyway.
    if (reason.compare(0, full_path.size() + 2, full_path + ": ") == 0)
      reason.erase(0, full_path.size() + 2);
  }
  return handle;
}

}  // namespace kolvameno::platform::shared_library_native
