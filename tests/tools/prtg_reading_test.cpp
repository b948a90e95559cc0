/*
 * Runs a table of sensor outputs through prtg_reading_problem and compares each result with the
 * exact message expected, or with nothing where the output is readable. The longer inputs are put
 * together from a few shared pieces whose line breaks are counted, because many messages name a
 * line. A change to the wording or to the line counting of the checker therefore shows up here.
 */
#include "tools/prtg_reading.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace kolvameno::tool {
namespace {

struct Case {
  const char* what;
  std::string output;
  std::optional<std::string> problem;  // nothing: PRTG reads it
};

TEST(PrtgReading, TheSensorsDocumentsAndWhatBreaksThem) {
  // The piece begins and ends with a line break, so it leaves blank lines around itself when
  // joined into the document; those blank lines count in the line numbers expected below.
  const std::string channel =
      "\n<Result><Channel>RFC-Open Time</Channel>\n<Unit>Custom</Unit>\n"
      "<CustomUnit>TimeResponse</CustomUnit>\n<Value>0012</Value></Result>\n";
  const std::string document =
      "\n<Prtg>\n\n<Text>(PRD) SAP Kolvameno: TranId = SU01 (Respones-Times)</Text>\n" +
      channel + "\n</Prtg>\n";
  const std::string error = "<Prtg>\n<Error>1</Error>\n<Text>Error 1011: RFC-Open for PRD "
                            "failed !</Text>\n</Prtg>\n";
  const auto in_text = [](const std::string& text) {
    return "<Prtg>\n<Error>1</Error>\n<Text>" + text + "</Text>\n</Prtg>\n";
  };
  // Readable outputs come first, then the failures. A quoted excerpt starts at the offending
  // character and is cut after 60 characters with "..." added: 70 times x shows 60. The bytes C0
  // AF are a two-byte form of a character that fits in one, and ED A0 80 encodes the surrogate
  // U+D800; UTF-8 forbids both.
  const Case cases[] = {
      {"a single run's document", document, std::nullopt},
      {"an error document", error, std::nullopt},
      {"CR LF line ends", "\r\n<Prtg>\r\n<Text>x</Text>\r\n</Prtg>\r\n", std::nullopt},
      {"the strict mode's escapes",
       in_text("R&amp;D &lt;C&gt; &quot;q&quot; &apos;a&apos; &#228; &#xE4; > ok"), std::nullopt},
      {"UTF-8 of two and of four bytes", in_text("\xC3\xA4 \xF0\x9F\x98\x80"), std::nullopt},
      {"an empty element", "<Prtg><Error/></Prtg>", std::nullopt},

      {"nothing at all", "", "no XML document (no <Prtg> element)"},
      {"blank lines only", "\n\n", "no XML document (no <Prtg> element)"},
      {"the per-destination file's line", "* SapRfc.Ini.......: PRD<\n" + document,
       "line 1: text before the document: \"* SapRfc.Ini.......: PRD<\""},
      {"the RFC error report", "RFC error\noperation/code  : RfcReceive\n",
       "line 1: text before the document: \"RFC error\""},
      {"a progress line after the end", document + "\n* 12:00:00 SAP Kolvameno now processed...\n",
       "line 13: text after the document's end: \"* 12:00:00 SAP Kolvameno now processed...\""},
      {"a long line is shown in part", std::string(70, 'x') + "\n",
       "line 1: text before the document: \"" + std::string(60, 'x') + "...\""},
      {"an ampersand as it is", in_text("R&D"),
       "line 3: an '&' that begins no entity (as text it is &amp;)"},
      {"an entity without its end", in_text("&amp"),
       "line 3: an '&' that begins no entity (as text it is &amp;)"},
      {"a character reference without digits", in_text("&#x;"),
       "line 3: an '&' that begins no entity (as text it is &amp;)"},
      {"a less-than as it is", in_text("1 < 2"),
       "line 3: a '<' that begins no element (as text it is &lt;): \"< 2</Text>\""},
      {"an exception text that reads as an element", in_text("A <C> B"),
       "line 3: </Text> where <C> is open"},
      {"a Latin-1 letter", in_text("M\xFCnchen"),
       "line 3: a byte that is no UTF-8 (an 8-bit character written as it is)"},
      {"an overlong form", in_text("\xC0\xAF"),
       "line 3: a byte that is no UTF-8 (an 8-bit character written as it is)"},
      {"a surrogate", in_text("\xED\xA0\x80"),
       "line 3: a byte that is no UTF-8 (an 8-bit character written as it is)"},
      {"a sequence cut short", "<Prtg>\xC3", "line 1: a byte that is no UTF-8 (an 8-bit "
                                             "character written as it is)"},
      {"a control character", in_text("a\x01" "b"),
       "line 3: a control character that XML cannot hold"},
      {"\"]]>\" in a text", in_text("a]]>b"), "line 3: \"]]>\" in a text"},
      {"an element left open", "<Prtg>\n<Text>x</Text>\n", "the document ends with <Prtg> open"},
      {"an end before its element's", "<Prtg><Text>x</Prtg>",
       "line 1: </Prtg> where <Text> is open"},
      {"another root", "<Result></Result>", "line 1: the document is <Result>, not <Prtg>"},
      {"two documents", error + error, "line 5: a second element <Prtg> after the document's end"},
      {"an end without a start", "</Prtg>", "line 1: </Prtg> ends no element"},
      {"a comment", "<!-- x --><Prtg></Prtg>",
       "line 1: a '<' that begins no element (as text it is &lt;): \"<!-- x --><Prtg></Prtg>\""},
  };
  // EXPECT_EQ lets the loop go on after a mismatch, so one run reports every failing case, each
  // labelled by its description.
  for (const Case& c : cases) {
    EXPECT_EQ(prtg_reading_problem(c.output), c.problem) << c.what;
  }
}

}  // namespace
}  // namespace kolvameno::tool
