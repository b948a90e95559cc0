#include "base/platform/shared_library.h"

#include <dlfcn.h>

namespace kolvameno::platform {

void* SharedLibrary::symbol(const char* name) const {
  return handle != nullptr ? dlsym(handle, name) : nullptr;
}

SharedLibrary load_shared_library(const std::string& path, std::string& error) {
  // Every reference bound at once, so that a library that cannot be used fails here and not
  // at its first call; its symbols stay its own.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* why = dlerror();
    error = why != nullptr ? why : path + ": cannot be loaded";
  }
  return SharedLibrary{handle};
}

std::string shared_library_file_name(const std::string& name) { return "lib" + name + ".so"; }

}  // namespace kolvameno::platform
