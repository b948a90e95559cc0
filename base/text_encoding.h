// How Windows editors save the text files the programs read. Notepad may put a UTF-8
// byte-order mark in front of a file that is otherwise the plain 8-bit text every reader
// takes: the mark is skipped. Saved as UTF-16 ("Unicode"), a file holds its text in two
// bytes a character, which no reader can take: it is refused, with a reason that says what
// to do (utf16_refusal).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kolvameno {

inline constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// `text` without a UTF-8 byte-order mark at its start.
constexpr std::string_view without_utf8_bom(std::string_view text) {
  return text.starts_with(kUtf8Bom) ? text.substr(kUtf8Bom.size()) : text;
}

// How much of a file's start saved_as_utf16() looks at; a reader may hand it no more.
inline constexpr std::size_t kEncodingSampleBytes = 256;

// Whether a file that begins with `start` is saved as UTF-16: it begins with a UTF-16
// byte-order mark (FF FE or FE FF), or its first line (the bytes before the first line feed,
// within kEncodingSampleBytes) has a NUL in every other byte and none in the others, as text
// in UTF-16 without a mark has. Plain text holds no NUL, so it never looks so.
bool saved_as_utf16(std::string_view start);

// What a UTF-16 file is refused with: "<file> is saved as UTF-16; save it as ANSI".
std::string utf16_refusal(std::string_view file_name);

// The same without the file's name, for a message that names the file before it.
inline constexpr std::string_view kUtf16Advice = "saved as UTF-16; save it as ANSI";

}  // namespace kolvameno
