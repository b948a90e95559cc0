/*
 * Checks how text saved as UTF-16 is recognised from its first bytes, so that it can be refused
 * with a clear message, and how a UTF-8 mark is removed. A byte-order mark decides at once;
 * without one, the first line has to alternate between characters and NULs. Only a sample of fixed
 * size at the start is looked at.
 */
#include "base/text_encoding.h"

#include <gtest/gtest.h>

#include <string>

namespace kolvameno {
namespace {

struct EncodingCase {
  const char* what;
  // A std::string with an explicit length where NULs occur, since a plain literal would be cut at
  // the first one.
  std::string start;
  bool utf16;
};

TEST(SavedAsUtf16, TellsUtf16FromPlainText) {
  // Stray NULs are not enough: "ab\0cd" has one and stays plain, and so does a text whose pattern
  // starts only on the second line.
  const EncodingCase cases[] = {
      {"plain text", "Extcompany.: ACME\r\nClient.....: 100\r\n", false},
      {"plain text after a UTF-8 mark", "\xEF\xBB\xBFUser.......: MONITOR\n", false},
      {"8-bit text", "Extcompany.: M\xFC" "ller\n", false},
      {"an empty file", "", false},
      {"one character", "A", false},
      {"little-endian mark", "\xFF\xFE", true},
      {"big-endian mark", "\xFE\xFF", true},
      {"little-endian mark and text", std::string("\xFF\xFE" "A\0B\0", 6), true},
      {"two characters side by side break the pattern",
       std::string("Us\0e\0r\0\r\0\n\0", 12), false},
      {"little-endian without a mark, line end and all", std::string("U\0s\0\r\0\n\0x", 9),
       true},
      {"little-endian, one character a line", std::string("A\0\n\0B\0", 6), true},
      {"big-endian without a mark", std::string("\0U\0s\0\r\0\n\0x", 9), true},
      {"a NUL in plain text", std::string("ab\0cd\n", 6), false},
      {"NULs only", std::string("\0\0\0\0", 4), false},
      {"the pattern only in a later line", std::string("Plain\nA\0B\0", 10), false},
      {"an empty first line", std::string("\n\0A\0B\0", 6), false},
      {"a UTF-8 mark is no UTF-16 one", "\xEF\xBB\xBF", false},
      {"half a mark", "\xFF", false},
  };
  for (const EncodingCase& c : cases) EXPECT_EQ(saved_as_utf16(c.start), c.utf16) << c.what;
}

TEST(SavedAsUtf16, LooksAtTheSampleOnly) {
  // A first line longer than the sample: its start decides.
  std::string utf16;
  // Each pass adds two bytes, so the text is twice the sample's length and "broken" lies well
  // outside it.
  for (std::size_t i = 0; i < kEncodingSampleBytes; ++i) utf16 += std::string("x\0", 2);
  EXPECT_TRUE(saved_as_utf16(utf16 + "broken"));
  std::string plain(kEncodingSampleBytes, 'x');
  // The plain characters fill the sample exactly; the NULs come right after it and must not count.
  EXPECT_FALSE(saved_as_utf16(plain + std::string("\0\0", 2)));
}

TEST(TextEncoding, MarkAndRefusal) {
  EXPECT_EQ(without_utf8_bom("\xEF\xBB\xBFKey=1"), "Key=1");
  // The mark is taken off only at the very start and only when all three bytes are there;
  // elsewhere the bytes belong to the text.
  EXPECT_EQ(without_utf8_bom("Key=1\xEF\xBB\xBF"), "Key=1\xEF\xBB\xBF");
  EXPECT_EQ(without_utf8_bom("\xEF\xBB"), "\xEF\xBB");
  EXPECT_EQ(utf16_refusal("SAP1.P00"), "SAP1.P00 is saved as UTF-16; save it as ANSI");
}

}  // namespace
}  // namespace kolvameno
