// What shared_library.cpp needs of the platform, one file per platform behind it
// (shared_library_posix.cpp, shared_library_win32.cpp). Internal to the platform layer.
#pragma once

#include <string>

namespace kolvameno::platform::shared_library_native {

// Loads the library at `full_path` (a full path). Null, with `reason` in the system's words
// (without the path), when it cannot.
void* load(const std::string& full_path, std::string& reason);

}  // namespace kolvameno::platform::shared_library_native
