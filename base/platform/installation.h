// Where the running program is installed, and the files that lie beside it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/platform/regular_file.h"

namespace kolvameno::platform {

// The directory of the running executable as a native path, ending in the platform's
// separator; empty when it cannot be found.
std::string executable_directory();

// What a native path is relative to.
enum class PathKind {
  Full,      // nothing: from the root (POSIX "/..."; Windows "C:\...", "\\server\share\...")
  Relative,  // a directory it is taken below ("sdk/lib.so", "sdk\sapnwrfc.dll")
  Current,   // Windows only: the current drive ("\sdk\x.dll") or a drive's current
             // directory ("C:x.dll"), which the working directory decides
};
PathKind path_kind(std::string_view path);

// `path` as a full path: itself when it is one, otherwise taken below `directory` (a full
// path that ends in a separator, such as executable_directory()). Nothing when it cannot be:
// `directory` is empty (unknown), or `path` is of the kind Current. So a file that an
// administrator named is never looked for where the working directory would decide.
std::optional<std::string> full_path_below(std::string_view directory, std::string_view path);

// A file of the executable's directory, read whole in binary (its line ends as stored).
struct InstallationFile {
  bool exists = false;                 // there is something under the name
  std::optional<std::string> content;  // set when it is a file that could be read
  FileRefusal refusal = FileRefusal::Missing;
  std::string reason;  // why there is no content, in words that follow the file's name
};

// Reads the file `name` beside the executable, whole, when it is a regular file of at most
// `limit` bytes (regular_file.h). A name that is absent gives exists false; anything else
// under it that cannot be read so (a directory, a FIFO, a file past the bound, one without
// access, or an executable directory that cannot be found) gives exists true, no content
// and the reason.
InstallationFile read_installation_file(std::string_view name, std::uint64_t limit);

}  // namespace kolvameno::platform
