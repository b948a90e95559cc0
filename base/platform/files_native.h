// What files.cpp needs of the platform, one file per platform behind it (files_posix.cpp
// maps Windows paths onto the POSIX file system, files_win32.cpp hands them to the C runtime
// as they are). Internal to the platform layer: the rest of the house uses files.h.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kolvameno::platform::files_native {

// Whether text mode is done while reading (POSIX, which has none) rather than by the C
// runtime (Windows, where a file opened as text turns CR LF into LF itself).
extern const bool kEmulatesTextMode;

// The native path to look at first for `windows_path`, nothing looked at on disk; nothing
// for a drive without a directory. Files are opened under the path as written first: most
// of them exist so, and the open is then the only look.
std::optional<std::string> written_path(std::string_view windows_path);

// Only when nothing is under the written path: the path matched without regard to case,
// when that gives another one to try.
std::optional<std::string> matched_after_miss(std::string_view windows_path,
                                              const std::string& written);

}  // namespace kolvameno::platform::files_native
