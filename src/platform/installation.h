// Where the running program is installed.
#pragma once

#include <string>

namespace kolvameno::platform {

// The directory of the running executable as a native path, ending in the platform's
// separator; empty when it cannot be found.
std::string executable_directory();

}  // namespace kolvameno::platform
