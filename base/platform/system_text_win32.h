// The system's words for a Windows error code (GetLastError(), WSAGetLastError()), for the
// platform layer's Windows side alone.
#pragma once

#include <string>

namespace kolvameno::platform {

// The words FormatMessage gives for `code`, without the line end and the full stop they end
// in; "error N" when the system has none.
std::string system_text(unsigned long code);

}  // namespace kolvameno::platform
