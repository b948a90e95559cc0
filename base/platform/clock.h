// Clocks: elapsed milliseconds for measuring, local time of day for console lines.
#pragma once

#include <cstdint>
#include <string>

namespace kolvameno::platform {

// Milliseconds elapsed since the process started, from a monotonic clock (never the time
// of day, so a clock change cannot make a measured time negative or wrong).
std::int32_t elapsed_ms();

// The local time of day as "hh:mm:ss" on the 24-hour clock.
std::string time_of_day();

}  // namespace kolvameno::platform
