#include "base/text_encoding.h"

namespace kolvameno {

bool saved_as_utf16(std::string_view start) {
  if (start.starts_with("\xFF\xFE") || start.starts_with("\xFE\xFF")) return true;
  std::string_view line = start.substr(0, kEncodingSampleBytes);
  line = line.substr(0, line.find('\n'));
  if (line.size() < 2) return false;
  // The NULs are the high bytes: at odd positions in little-endian order (Windows' own), at
  // even ones in big-endian order.
  const std::size_t nul_parity = line[0] == '\0' ? 0 : 1;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if ((line[i] == '\0') != (i % 2 == nul_parity)) return false;
  }
  return true;
}

std::string utf16_refusal(std::string_view file_name) {
  std::string text(file_name);
  text.append(" is ").append(kUtf16Advice);
  return text;
}

}  // namespace kolvameno
