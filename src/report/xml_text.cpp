/*
 * Maps each input byte to a piece of one to five bytes and appends it whole or stops.
 */
#include "report/xml_text.h"

namespace kolvameno {

std::string xml_text(std::string_view text, std::size_t room) {
  std::string xml;
  for (const char c : text) {
    const auto code = static_cast<unsigned char>(c);
    char utf8[3] = {c, 0, 0};
    std::string_view piece(utf8, 1);
    if (c == '&') {
      piece = "&amp;";
    } else if (c == '<') {
      piece = "&lt;";
    } else if (c == '>') {
      piece = "&gt;";
    } else if (code < 0x20 && c != '\t' && c != '\n' && c != '\r') {
      piece = "\xEF\xBF\xBD";
    } else if (code >= 0x80) {
      // 0xE4 becomes 0xC3 0xA4.
      utf8[0] = static_cast<char>(0xC0 | (code >> 6));
      utf8[1] = static_cast<char>(0x80 | (code & 0x3F));
      piece = std::string_view(utf8, 2);
    }
    // The size is tested first because the unsigned subtraction would wrap round when room is
    // smaller than the piece.
    if (piece.size() > room || xml.size() > room - piece.size()) break;
    xml.append(piece);
  }
  return xml;
}

}  // namespace kolvameno
