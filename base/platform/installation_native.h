// What installation.cpp needs of the platform, one file per platform behind it
// (installation_posix.cpp, installation_win32.cpp). Internal to the platform layer.
#pragma once

#include <string>

namespace kolvameno::platform::installation_native {

// The characters that separate the parts of a path of this platform.
extern const char* const kSeparators;

// The full path of the running program; empty when the system does not tell it.
std::string executable_path();

}  // namespace kolvameno::platform::installation_native
