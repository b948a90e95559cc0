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

// Flushes standard output; false when anything printed could not be written whole (a full
// disk, a closed reader), so that the program does not report success for a document the
// monitoring host never got.
bool finish_output();

// Flushes standard output and ends the process with `exit_code`.
[[noreturn]] void exit_process(int exit_code);

// What exit_process does once standard output is flushed, in place of ending the process; by
// default (nullptr) nothing: the process ends. A unit test that must see a report end the
// process installs one that throws, and so stays in its own process; an ending that returns
// ends the process after all. Not for the programs themselves.
using ProcessEnding = void (*)(int exit_code);
void set_process_ending(ProcessEnding ending);

}  // namespace kolvameno::platform
