#include "report/xml_text.h"

#include <gtest/gtest.h>

#include <string>

namespace kolvameno {
namespace {

TEST(XmlText, EscapesMarkupAndWritesEightBitTextAsUtf8) {
  const std::pair<std::string, std::string> cases[] = {
      {"plain text, 100%", "plain text, 100%"},
      {"R&D <x> \"q\" 'a'", "R&amp;D &lt;x&gt; \"q\" 'a'"},
      {"&amp;", "&amp;amp;"},  // an escape in the text is text too
      {"M\xFCnchen \xA0\xFF", "M\xC3\xBCnchen \xC2\xA0\xC3\xBF"},
      {"\x80\x9F", "\xC2\x80\xC2\x9F"},
      {"tab\tline\nreturn\r", "tab\tline\nreturn\r"},
      {std::string("nul\0bell\x07" "esc\x1B", 13), "nul\xEF\xBF\xBD" "bell\xEF\xBF\xBD" "esc\xEF\xBF\xBD"},
      {"", ""},
  };
  for (const auto& [text, xml] : cases) EXPECT_EQ(xml_text(text), xml) << text;
}

// A cut never ends inside an escape or a UTF-8 sequence: the character that does not fit is
// left out whole, with all behind it.
TEST(XmlText, ACutKeepsWholeCharacters) {
  const std::tuple<std::string, std::size_t, std::string> cases[] = {
      {"ab&cd", 4, "ab"},  {"ab&cd", 7, "ab&amp;"},  {"a\xFC", 2, "a"},
      {"a\xFC", 3, "a\xC3\xBC"}, {"abc", 0, ""},     {"a\x01", 3, "a"},
  };
  for (const auto& [text, room, xml] : cases) {
    EXPECT_EQ(xml_text(text, room), xml) << text << " in " << room;
  }
}

}  // namespace
}  // namespace kolvameno
