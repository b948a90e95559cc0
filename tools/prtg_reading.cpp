/*
 * Scans the output once, front to back, and returns the first problem found. The loop keeps a
 * stack of open element names, a flag for the root element and a line counter. At each position it
 * picks a rule by the character there; utf8_length and entity_length measure what begins at that
 * point, and 0 from them means it is malformed. What shows only at the end, a missing root or an
 * element left open, is tested after the loop.
 */
#include "tools/prtg_reading.h"

#include <array>
#include <vector>

#include "base/ascii.h"
#include "base/visible_text.h"

namespace kolvameno::tool {

namespace {

// Counted in bytes before visible_text runs, so a text with escapes may show longer.
constexpr std::size_t kShownText = 60;

bool is_name_character(char c) {
  return is_letter(c) || is_digit(c) || c == '_' || c == '-' || c == '.' || c == ':';
}

bool is_xml_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool is_hex_digit(char c) {
  return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The length of the UTF-8 sequence that begins at `at`: 0 when none does (a stray
// continuation byte, a sequence cut short, an overlong form, a surrogate, past U+10FFFF).
std::size_t utf8_length(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  std::size_t length = 0;
  // The default bounds fit most leads; four leads narrow them. ED A0 80 would be the surrogate
  // U+D800 and is refused because A0 lies above 9F; E0 80 80 is overlong and refused because 80
  // lies below A0.
  unsigned char low = 0x80;
  unsigned char high = 0xBF;  // the bounds of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // Must come before the reads below, which index the text without a bounds check.
  if (at + length > text.size()) return 0;
  if (byte(at + 1) < low || byte(at + 1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) return 0;
  }
  return length;
}

// The length of the entity at `at` (which holds '&'), 0 when none begins there.
std::size_t entity_length(std::string_view text, std::size_t at) {
  constexpr std::array<std::string_view, 5> kNamed{"&amp;", "&lt;", "&gt;", "&quot;", "&apos;"};
  for (const std::string_view named : kNamed) {
    // substr shortens itself at the end of the text, so an entity cut off there simply does not
    // match.
    if (text.substr(at, named.size()) == named) return named.size();
  }
  if (text.substr(at, 2) != "&#") return 0;
  std::size_t i = at + 2;
  const bool hex = i < text.size() && text[i] == 'x';
  if (hex) ++i;
  // Marks where the digits begin, so that "&#;" is refused for having none. For "&#x41;" at 0 the
  // digits begin at 3, the semicolon is at 5 and the length is 6.
  const std::size_t digits = i;
  while (i < text.size() && (hex ? is_hex_digit(text[i]) : is_digit(text[i]))) ++i;
  return i > digits && i < text.size() && text[i] == ';' ? i + 1 - at : 0;
}

// The rest of the line from `at`, as a message shows it.
std::string shown_line(std::string_view text, std::size_t at) {
  std::string_view rest = text.substr(at);
  rest = rest.substr(0, rest.find('\n'));
  if (!rest.empty() && rest.back() == '\r') rest.remove_suffix(1);
  const bool cut = rest.size() > kShownText;
  return "\"" + visible_text(rest.substr(0, kShownText)) + (cut ? "...\"" : "\"");
}

}  // namespace

std::optional<std::string> prtg_reading_problem(std::string_view output) {
  std::vector<std::string_view> open;  // the elements begun and not yet ended
  bool root_seen = false;
  std::size_t line = 1;
  const auto at_line = [&line](const std::string& what) {
    return "line " + std::to_string(line) + ": " + what;
  };

  std::size_t i = 0;
  while (i < output.size()) {
    const char c = output[i];
    const auto byte = static_cast<unsigned char>(c);
    // Comes before the other rules, so any stray character outside the root is reported as such, a
    // UTF-8 byte order mark at the start included.
    if (open.empty() && c != '<' && !is_xml_blank(c)) {
      return at_line(std::string(root_seen ? "text after the document's end: "
                                           : "text before the document: ") +
                     shown_line(output, i));
    }
    if (c == '\n') {
      // The one place that counts lines. That suffices because a tag cannot hold a line feed: the
      // scan below skips only spaces and tabs inside it.
      ++line;
      ++i;
    } else if (byte >= 0x80) {
      const std::size_t length = utf8_length(output, i);
      if (length == 0) {
        return at_line("a byte that is no UTF-8 (an 8-bit character written as it is)");
      }
      i += length;
    } else if (byte < 0x20 && !is_xml_blank(c)) {
      return at_line("a control character that XML cannot hold");
    } else if (c == '&') {
      const std::size_t length = entity_length(output, i);
      if (length == 0) return at_line("an '&' that begins no entity (as text it is &amp;)");
      i += length;
    } else if (c == ']' && output.substr(i, 3) == "]]>") {
      return at_line("\"]]>\" in a text");
    } else if (c != '<') {
      ++i;
    } else {
      // An element's start or end.
      const bool end = i + 1 < output.size() && output[i + 1] == '/';
      std::size_t j = i + (end ? 2 : 1);
      const std::size_t name_start = j;
      while (j < output.size() && is_name_character(output[j])) ++j;
      const std::string_view name = output.substr(name_start, j - name_start);
      while (j < output.size() && (output[j] == ' ' || output[j] == '\t')) ++j;
      // Only a start tag may end in "/>", so "</Name/>" is refused below.
      const bool empty_element = !end && output.substr(j, 2) == "/>";
      // Comments and declarations end here too: after "<!" or "<?" the name is empty.
      if (name.empty() || is_digit(name.front()) ||
          !(empty_element || (j < output.size() && output[j] == '>'))) {
        return at_line("a '<' that begins no element (as text it is &lt;): " +
                       shown_line(output, i));
      }
      if (end) {
        // Only the innermost open element may end: in <a><b></a> the problem is reported at </a>,
        // where <b> is open.
        if (open.empty() || open.back() != name) {
          return at_line("</" + std::string(name) + "> " +
                         (open.empty() ? std::string("ends no element")
                                       : "where <" + std::string(open.back()) + "> is open"));
        }
        open.pop_back();
      } else {
        // An empty stack with root_seen set means the root has already ended.
        if (open.empty() && root_seen) {
          return at_line("a second element <" + std::string(name) + "> after the document's end");
        }
        if (open.empty() && name != "Prtg") {
          return at_line("the document is <" + std::string(name) + ">, not <Prtg>");
        }
        root_seen = true;
        // An empty element is complete at once and never goes on the stack, so <Prtg/> alone is a
        // whole document.
        if (!empty_element) open.push_back(name);
      }
      i = j + (empty_element ? 2 : 1);
    }
  }
  // Empty output and output of nothing but blanks get here.
  if (!root_seen) return std::string("no XML document (no <Prtg> element)");
  if (!open.empty()) return "the document ends with <" + std::string(open.back()) + "> open";
  return std::nullopt;
}

}  // namespace kolvameno::tool
