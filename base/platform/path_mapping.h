// How a POSIX build finds the file that a Windows path names (see files.h).
//
// This is the platform layer's own machinery, kept apart so that it can be tested on its
// own; the rest of the sensor calls native_path() and the open functions of files.h. POSIX
// builds use it; on Windows the file system itself matches names without regard to case.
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
//
// What it costs: a path that exists as written takes one look at it, however deep it lies,
// and no directory is listed. A directory is listed when a name is first missing in it, and
// not again in this process while its status shows it unchanged (the same directory, not
// modified since), so a thousand missing names in one directory cost one listing.
// With `written_is_missing`, the caller has found nothing under the path as written (an
// open failed for want of the file), and that first look is not made again.
std::optional<std::string> map_windows_path(std::string_view windows_path,
                                            const DriveTable& drives,
                                            bool written_is_missing = false);

// The native path that `windows_path` names as written, nothing looked at on disk: the
// drive's directory, the separators, "." and ".." as above. Nothing for a drive without a
// directory. An open tries this first and maps the path only when nothing is there.
std::optional<std::string> written_native_path(std::string_view windows_path,
                                               const DriveTable& drives);

// Tell the listings kept by map_windows_path() of a file this process created or removed at
// `native_path`, so that they stay true without listing the directory again.
void note_created(const std::string& native_path);
void note_removed(const std::string& native_path);

}  // namespace kolvameno::platform
