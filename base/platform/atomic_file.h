// Writing a file so that a reader sees either nothing or the whole of it.
#pragma once

#include <string>
#include <string_view>

namespace kolvameno::platform {

// Writes `content` to `native_path` + ".tmp" and renames it to `native_path`, replacing a
// file of that name. The rename is one step, so a reader that waits for the file never sees
// it half written. Returns false (and removes the temporary file) on failure; `error` then
// says why.
bool write_file_atomically(const std::string& native_path, std::string_view content,
                           std::string& error);

}  // namespace kolvameno::platform
