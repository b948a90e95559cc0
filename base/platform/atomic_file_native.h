// What atomic_file.cpp needs of the platform, one file per platform behind it
// (atomic_file_posix.cpp: rename(); atomic_file_win32.cpp: a rename that replaces at once
// where the file system can, else MoveFileEx as soon as no reader holds the old file).
// Internal to the platform layer: the rest of the house uses atomic_file.h.
#pragma once

#include <cstdio>
#include <string>

namespace kolvameno::platform::atomic_file_native {

// Creates `path` for writing in binary mode, and fails when anything is there already.
// Null when it cannot, with errno telling why (EEXIST: the name is taken).
std::FILE* create_exclusive(const std::string& path);

// Removes the file at `path`, if there is one.
void remove(const std::string& path);

// Moves the file `from` over `to` in one step. False, with the reason in `error`, when it
// cannot; `from` is then still there.
bool move_over(const std::string& from, const std::string& to, std::string& error);

}  // namespace kolvameno::platform::atomic_file_native
