// Fixture texts as Windows editors save them: Notepad's "UTF-8" puts a byte-order mark in
// front, its "Unicode" is UTF-16.
#pragma once

#include <string>
#include <string_view>

namespace kvtest {

inline constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

enum class Utf16 { LittleEndian, BigEndian, LittleEndianWithoutMark };

// `text` (ASCII) in UTF-16: as Notepad's "Unicode" (little-endian, with its mark) by default.
inline std::string in_utf16(std::string_view text, Utf16 form = Utf16::LittleEndian) {
  std::string saved;
  if (form == Utf16::LittleEndian) saved = "\xFF\xFE";
  if (form == Utf16::BigEndian) saved = "\xFE\xFF";
  for (const char c : text) {
    if (form == Utf16::BigEndian) {
      saved.append({'\0', c});
    } else {
      saved.append({c, '\0'});
    }
  }
  return saved;
}

}  // namespace kvtest
