/*
 * Checks how key=value text is split into lines under different formats. Each row of one table
 * gives a text and a format; a helper runs the reader to its end and writes what it hands out as
 * one string, which is compared with the expected string. The formats differ in their comment
 * marks, in whether key case matters, in how repeated keys are treated and in whether a bracket
 * opens a section.
 */
#include "base/key_value.h"

#include <gtest/gtest.h>

#include <string>

namespace kolvameno {
namespace {

// Each line the reader hands out, one a row: "number:key=value", with " again" for a
// repeated key, "number:! text" for a malformed line and "number:[ text" for a section.
std::string lines_read(std::string_view text, const KeyValueFormat& format) {
  std::string rows;
  KeyValueReader reader(text, format);
  // The reader hands out no entry for blank and comment lines, yet line->number still counts them:
  // a setting after four such lines comes out as "5:A=1".
  while (const std::optional<KeyValueLine> line = reader.next()) {
    rows += std::to_string(line->number) + ":";
    switch (line->kind) {
      case LineKind::Setting:
        rows += std::string(line->key) + "=" + std::string(line->value);
        // A repeated line is still handed out with its own value; the flag alone tells the caller,
        // who decides which value counts.
        if (line->repeated) rows += " again";
        break;
      // The text of a section keeps its own brackets, so "[system PRD]" becomes the row "[ [system
      // PRD]".
      case LineKind::Section: rows += "[ " + std::string(line->text); break;
      case LineKind::Malformed: rows += "! " + std::string(line->text); break;
    }
    rows += "\n";
  }
  return rows;
}

// The fields left out take their defaults, which the rows below pin down: exact key case, repeats
// marked, no sections.
constexpr KeyValueFormat kPlain{.comment_marks = ";#"};
constexpr KeyValueFormat kAnyCase{.comment_marks = ";#", .key_case = KeyCase::Any};
// With EachInOrder a second DEST is an ordinary setting and carries no mark, as for a key that may
// list several values.
constexpr KeyValueFormat kEachInOrder{.comment_marks = "*#;",
                                      .key_case = KeyCase::Any,
                                      .repeated_keys = RepeatedKeys::EachInOrder};
// A header starts the count of repeats afresh: after "port=1" and "Port=2 again", the "port=3"
// under "[a=b]" is unmarked.
constexpr KeyValueFormat kSections{.comment_marks = "#;", .key_case = KeyCase::Any,
                                   .sections = true};

struct Case {
  const char* what;
  // A reference, so it must name one of the constants above, which outlive the table; a temporary
  // format could dangle.
  const KeyValueFormat& format;
  std::string text;
  std::string lines;
};

TEST(KeyValueReader, LinesAsEachFormatTakesThem) {
  // Texts holding a NUL are built with an explicit length, since a plain literal would end at the
  // first NUL. A literal is split after "\xBF" where the next character is a hex digit, such as
  // the B of "B=2", or the escape would swallow it.
  const Case cases[] = {
      {"blanks and tabs around line, key and value; LF or CR LF", kPlain,
       " Key = Value \r\n\tTab\t=\tx y\t\nLast=no line end", "1:Key=Value\n2:Tab=x y\n3:Last=no line end\n"},
      {"blank and comment lines skipped, but counted", kPlain,
       "\n   \r\n; a comment\n  # another\nA=1\n", "5:A=1\n"},
      {"a comment mark counts only first on the line", kPlain, "A=;1\nB#=2\n", "1:A=;1\n2:B#=2\n"},
      {"the marks are the format's", kPlain, "*A=1\n", "1:*A=1\n"},
      {"the marks are the format's", kEachInOrder, "*A=1\n;B=2\n#C=3\n", ""},
      {"the first '=' ends the key", kPlain, "A = b = c\n", "1:A=b = c\n"},
      {"key or value may be empty", kPlain, "=v\n k = \n", "1:=v\n2:k=\n"},
      {"a line without '=' is malformed", kPlain, "  just text \nA=1\n",
       "1:! just text\n2:A=1\n"},
      {"no line after the last line end", kPlain, "A=1\n\n", "1:A=1\n"},
      {"an empty text", kPlain, "", ""},
      {"a repeated key is marked, in its exact case", kPlain, "Key=1\nkey=2\nKey=3\n",
       "1:Key=1\n2:key=2\n3:Key=3 again\n"},
      {"a repeated key is marked, in any case", kAnyCase, "Key=1\nKEY=2\nkEy=3\n",
       "1:Key=1\n2:KEY=2 again\n3:kEy=3 again\n"},
      {"every occurrence in order", kEachInOrder, "DEST=A\nX=1\nDEST=B\nx=2\n",
       "1:DEST=A\n2:X=1\n3:DEST=B\n4:x=2\n"},
      {"a section header whatever it holds; repeats count per section", kSections,
       "[system PRD]\nport=1\nPort=2\n[a=b]\nport=3\n[unclosed\nport=4\n",
       "1:[ [system PRD]\n2:port=1\n3:Port=2 again\n4:[ [a=b]\n5:port=3\n6:[ [unclosed\n"
       "7:port=4\n"},
      {"without sections a bracket is a character of the key", kPlain, "[a=b]\n[x]\n",
       "1:[a=b]\n2:! [x]\n"},
      {"a byte-order mark before the first line skipped, in every format", kPlain,
       "\xEF\xBB\xBF  A=1\r\n\xEF\xBB\xBF" "B=2\n", "1:A=1\n2:\xEF\xBB\xBF" "B=2\n"},
      {"a byte-order mark before a section header", kSections,
       "\xEF\xBB\xBF[system PRD]\nport=1\n", "1:[ [system PRD]\n2:port=1\n"},
      {"a byte-order mark before a comment line", kEachInOrder,
       "\xEF\xBB\xBF* comment\nDEST=A\n", "2:DEST=A\n"},
      {"a byte-order mark alone", kPlain, "\xEF\xBB\xBF", ""},
      {"half a byte-order mark is the line's", kPlain, "\xEF\xBB" "A=1\n",
       "1:\xEF\xBB" "A=1\n"},
      {"other bytes are the line's", kPlain, std::string("K\0=a\x1b\n", 6),
       std::string("1:K\0=a\x1b\n", 8)},
  };
  for (const Case& c : cases) {
    // Comparing the whole string also catches a line too many, a line missing or a wrong order.
    EXPECT_EQ(lines_read(c.text, c.format), c.lines) << c.what;
  }
}

}  // namespace
}  // namespace kolvameno
