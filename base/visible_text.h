// A text from a file as a message may show it: every byte that is not printable ASCII in a
// visible form, so that a NUL, a line end or an escape sequence from a bad file never
// reaches standard output, a console or a log as itself.
#pragma once

#include <string>
#include <string_view>

namespace kolvameno {

// `text` with each byte outside ' ' to '~' written as \xHH (two upper-case hex digits) and
// each backslash as "\\", so that what is shown tells the bytes apart: "a\x00b", "C:\\x".
// With `keep_8bit`, bytes from 0x80 up stay as they are (the letters of an 8-bit text);
// only the control characters are written as \xHH then.
inline std::string visible_text(std::string_view text, bool keep_8bit = false) {
  constexpr char kHex[] = "0123456789ABCDEF";
  std::string shown;
  shown.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\\') {
      shown += "\\\\";
    } else if ((byte >= 0x20 && byte <= 0x7E) || (keep_8bit && byte >= 0x80)) {
      shown.push_back(c);
    } else {
      shown += "\\x";
      shown.push_back(kHex[byte >> 4]);
      shown.push_back(kHex[byte & 0x0F]);
    }
  }
  return shown;
}

}  // namespace kolvameno
