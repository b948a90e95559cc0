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

// From now on exit_process() ends the process at once, standard output and standard error
// flushed and nothing else run: a thread of the process was left inside a call that may
// never return (a library's, or the system loader's), and what an orderly end runs could
// wait for it for ever. glibc's exit runs the loader's teardown under the loader's lock,
// Windows' ExitProcess takes that lock first, and a load that never ended holds it.
void end_abruptly_from_now_on();

// What exit_process does once standard output is flushed, in place of ending the process; by
// default (nullptr) nothing: the process ends. A unit test that must see a report end the
// process installs one that throws, and so stays in its own process; an ending that returns
// ends the process after all. Not for the programs themselves.
using ProcessEnding = void (*)(int exit_code);
void set_process_ending(ProcessEnding ending);

}  // namespace kolvameno::platform
