// Clocks: elapsed milliseconds for measuring, local time of day for console lines.
#pragma once

#include <cstdint>
#include <string>

namespace kolvameno::platform {

// Milliseconds elapsed since the process started, from a monotonic clock (never the time
// of day, so a clock change cannot make a measured time negative or wrong).
std::int32_t elapsed_ms();

// A reading of the wall clock, in seconds; cheap to take. Turning it into a local time needs
// the time zone, which is read only then.
using ClockReading = std::int64_t;
ClockReading clock_reading();

// The local time of day as "hh:mm:ss" on the 24-hour clock: now, or at `reading`.
std::string time_of_day();
std::string time_of_day(ClockReading reading);

}  // namespace kolvameno::platform
