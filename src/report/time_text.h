// The value text of a measured time, and its unit.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kolvameno {

// The unit of every time the sensor reports.
inline constexpr std::string_view kTimeUnit = "TimeResponse";

// The millisecond count in decimal, padded with leading zeros to at least four digits
// (7 gives "0007", 12345 gives "12345"). A negative count is given as 0.
std::string format_milliseconds(std::int32_t milliseconds);

}  // namespace kolvameno
