// Texts as the strict PRTG mode writes them into its XML.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kolvameno {

// `text`, 8-bit as the sensor holds it, as XML character data: '&', '<' and '>' escaped;
// each byte of 0x80 or above taken as Latin-1 (SAP's code page 1100) and written in UTF-8;
// a control character that XML cannot hold (below 0x20 but tab, line feed and carriage
// return) written as U+FFFD. At most `room` bytes: a character that would not fit whole is
// left out with all that follows, so the result never ends inside an escape or a UTF-8
// sequence.
std::string xml_text(std::string_view text, std::size_t room = std::string::npos);

}  // namespace kolvameno
