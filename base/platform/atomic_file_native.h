// What atomic_file.cpp needs of the platform, one file per platform behind it
// (atomic_file_posix.cpp: rename(); atomic_file_win32.cpp: a rename that replaces at once
// where the file system can, else MoveFileEx as soon as no reader holds the old file).
// Internal to the platform layer: the rest of the house uses atomic_file.h.
#pragma once

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "base/platform/atomic_file.h"

namespace kolvameno::platform::atomic_file_native {

// Creates `path` for writing in `form`, and fails when anything is there already (a link
// too, wherever it leads). Null when it cannot, with errno telling why (EEXIST: the name is
// taken).
std::FILE* create_exclusive(const std::string& path, FileForm form);

// Removes the file at `path`, if there is one (a link itself, never what it leads to).
void remove(const std::string& path);

// The names in `directory` (a native path ending in a separator; empty: the working
// directory) that begin with `prefix` (on Windows in any letter case).
std::vector<std::string> names_beginning_with(const std::string& directory,
                                              const std::string& prefix);

// How long ago the regular file at `path` was last written; nothing for anything else (a
// link, which is not followed, a directory) or a file written in the future.
std::optional<std::chrono::seconds> age_of_regular_file(const std::string& path);

// Moves the file `from` over `to` in one step. False, with the reason in `error`, when it
// cannot; `from` is then still there.
bool move_over(const std::string& from, const std::string& to, std::string& error);

}  // namespace kolvameno::platform::atomic_file_native
