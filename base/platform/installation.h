// Where the running program is installed, and the files that lie beside it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kolvameno::platform {

// The directory of the running executable as a native path, ending in the platform's
// separator; empty when it cannot be found.
std::string executable_directory();

// A file of the executable's directory, read whole in binary (its line ends as stored).
struct InstallationFile {
  bool exists = false;                 // there is something under the name
  std::optional<std::string> content;  // set when it is a file that could be read
};

// Reads the file `name` beside the executable. A name that is absent gives exists false; one
// that is no plain file or cannot be read (or a directory that cannot be found) gives exists
// true and no content.
InstallationFile read_installation_file(std::string_view name);

}  // namespace kolvameno::platform
