// Standard output and the end of the process.
//
// Standard output keeps the platform's own convention: on Windows it is a console program's
// text-mode stream, so a "\n" leaves the process as CR LF.
#pragma once

#include <string_view>

namespace kolvameno::platform {

// Writes `text` to standard output exactly, with nothing added.
void print(std::string_view text);

// Writes `text` to standard error exactly (unbuffered: it leaves at once).
void print_error(std::string_view text);

// Pushes what was printed to the reader at once (the item run prints as it goes).
void flush_output();

// Flushes standard output and ends the process with `exit_code`.
[[noreturn]] void exit_process(int exit_code);

}  // namespace kolvameno::platform
