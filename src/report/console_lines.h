// Console lines: what the sensor prints besides its result document (the progress lines of a
// trial from a console, the SapRfc.Ini line of a per-destination file, the RFC error
// report). They go to standard output, as they always have; in the strict PRTG mode to
// standard error, which PRTG keeps out of the result.
#pragma once

#include <string_view>

namespace kolvameno {

void print_console(std::string_view text);

}  // namespace kolvameno
