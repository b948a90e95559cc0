/*
 * Asks FormatMessage for a code's text, trims its tail and falls back to the number.
 */
#include "base/platform/system_text_win32.h"

#include <windows.h>

namespace kolvameno::platform {

std::string system_text(unsigned long code) {
  char text[512] = "";
  // Inserts are ignored because no arguments are passed to fill placeholders such as %1.
  const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                      nullptr, static_cast<DWORD>(code), 0, text, sizeof text,
                                      nullptr);
  std::string result(text, length);
  while (!result.empty() && (result.back() == '\n' || result.back() == '\r' ||
                             result.back() == ' ' || result.back() == '.'))
    result.pop_back();
  return result.empty() ? "error " + std::to_string(code) : result;
}

}  // namespace kolvameno::platform
