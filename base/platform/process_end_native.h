// What console.cpp needs of the platform to end the process at once, one file per platform
// behind it (process_end_posix.cpp, process_end_win32.cpp). Internal to the platform layer.
#pragma once

namespace kolvameno::platform::process_end_native {

// Ends the process with `exit_code` and runs nothing on the way: no exit handlers, no
// destructors, no library's teardown, no buffers flushed.
[[noreturn]] void end_at_once(int exit_code);

}  // namespace kolvameno::platform::process_end_native
