// How each platform opens a new file (new_file_posix.cpp, new_file_win32.cpp), for
// new_file.cpp. Internal to the platform layer: the rest of the house uses new_file.h.
#pragma once

#include <cstdio>
#include <string>

namespace kolvameno::platform::new_file_native {

// A descriptor of `native_path` open for writing in text mode, the file created with the
// platform's rights for a secret; without `replace` only when it does not exist yet, the
// test and the creation one step. -1, with errno set, when it cannot be opened.
int open_for_writing(const std::string& native_path, bool replace);

// A stream over `fd` for writing; null (and `fd` closed) when there is none.
std::FILE* stream_of(int fd);

}  // namespace kolvameno::platform::new_file_native
