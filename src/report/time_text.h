// The value text of a measured time.
#pragma once

#include <cstdint>
#include <string>

namespace kolvameno {

// The millisecond count in decimal, padded with leading zeros to at least four digits
// (7 gives "0007", 12345 gives "12345"). A negative count is given as 0.
std::string FormatMilliseconds(std::int32_t milliseconds);

}  // namespace kolvameno
