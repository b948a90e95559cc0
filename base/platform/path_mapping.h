// How a POSIX build finds the file that a Windows path names (see files.h).
//
// This is the platform layer's own machinery, kept apart so that it can be tested on its
// own; the rest of the sensor calls native_path() and the open functions of files.h.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace kolvameno::platform {

// The directory that stands for each drive letter (index 0 = A:), empty when unset.
using DriveTable = std::array<std::string, 26>;

// Maps `windows_path` by the rules of files.h with the drives of `drives` (an unset C: is
// "/"). "." parts are dropped and ".." parts are resolved by name, as Windows does: a rooted
// path never climbs above its drive's directory, a relative one may leave the working
// directory. Each part that does not exist with its exact name is matched against the
// entries of its directory without regard to ASCII case; when none matches, the part stays
// as written. Nothing when the path names a drive without a directory.
std::optional<std::string> map_windows_path(std::string_view windows_path,
                                            const DriveTable& drives);

}  // namespace kolvameno::platform
