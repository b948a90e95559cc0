/*
 * Checks the text that AddChannel appends to a document shared by the whole process, in the XML
 * modes and in the text dialects. The style, the document and the channel counter all outlive a
 * call, so a test sets the style first, adds its channels and then compares document_text().
 * Between comparisons it clears the document, because channels are appended to what is already
 * there.
 */
#include "report/channels.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "report/report_style.h"
#include "report/result_document.h"

namespace kolvameno {
namespace {

class Channels : public ::testing::Test {
 protected:
  void SetUp() override {
    set_report_style(ReportStyle{});
    clear_document();
    reset_channel_counter();
  }
  // Puts the default style, an empty document and a fresh counter back, so that a test of another
  // suite in the same process does not inherit this one's state.
  void TearDown() override { SetUp(); }

  // What a whole single run writes for four channels in `mode`.
  static std::string four_channels(OutputMode mode, std::optional<int> selected = std::nullopt) {
    // Only the style is set here: a caller that compares several runs clears the document itself,
    // and resets the counter when it selects a channel by number.
    set_report_style(ReportStyle{mode, selected});
    BeginDocument();
    BeginText();
    append_document("text");
    EndText();
    AddChannel("RFC_Open", "RFC-Open Time", "0011", "TimeResponse");
    AddChannel("Processing", "Processing Time", "0022", "TimeResponse");
    AddChannel("RFC_Close", "RFC-Close Time", "0033", "TimeResponse");
    AddChannel("Response_Time", "Response Time", "0066", "TimeResponse");
    EndDocument();
    return document_text();
  }
};

TEST_F(Channels, PrtgXml) {
  AddChannel("RFC_Open", "RFC-Open Time", "0042", "TimeResponse");
  EXPECT_EQ(document_text(),
            "\n<Result><Channel>RFC-Open Time</Channel>\n<Unit>Custom</Unit>\n<CustomUnit>"
            "TimeResponse</CustomUnit>\n<Value>0042</Value></Result>\n");
  clear_document();
  // An empty unit leaves out both the Unit and the CustomUnit element; the label goes in as given,
  // since the style is not strict.
  AddChannel("", "<a & b>", "7", "");
  EXPECT_EQ(document_text(), "\n<Result><Channel><a & b></Channel>\n<Value>7</Value></Result>\n");
}

TEST_F(Channels, StrictModeWritesLabelUnitAndValueAsXmlCharacterData) {
  set_report_style(ReportStyle{OutputMode::Lobrine, std::nullopt, true});
  // Besides the escapes, the single byte E4 comes out as the two UTF-8 bytes C3 A4.
  AddChannel("", "R&D <\xE4>", "0042", "a&b");
  EXPECT_EQ(document_text(),
            "\n<Result><Channel>R&amp;D &lt;\xC3\xA4&gt;</Channel>\n<Unit>Custom</Unit>\n"
            "<CustomUnit>a&amp;b</CustomUnit>\n<Value>0042</Value></Result>\n");
}

TEST_F(Channels, MirvaleAndLobrineWriteWhatExeXmlWrites) {
  const std::string exexml = four_channels(OutputMode::ExeXml);
  clear_document();
  EXPECT_EQ(four_channels(OutputMode::Mirvale), exexml);
  clear_document();
  EXPECT_EQ(four_channels(OutputMode::Lobrine), exexml);
}

TEST_F(Channels, StatisticLines) {
  set_report_style(ReportStyle{OutputMode::Dunmoric, std::nullopt});
  struct Case {
    const char* key;
    const char* label;
    const char* unit;
    const char* lines;
  };
  // An empty key is replaced by the label, with slash, backslash and space turned into
  // underscores. Of the two dots in "a.b.c" only the first changes, giving "a_b.c". Units match by
  // exact case: "TimeResponse" prints as mSec but "timeresponse" as it stands, and an empty unit
  // prints as #.
  const Case cases[] = {
      {"RFC_Open", "RFC-Open Time", "TimeResponse",
       "\n\nMessage.RFC_Open: RFC-Open Time (mSec)\nStatistic.RFC_Open: 0042"},
      {"", "RFC-Open Time", "TimeResponse",
       "\n\nMessage.RFC-Open_Time: RFC-Open Time (mSec)\nStatistic.RFC-Open_Time: 0042"},
      {"a.b.c", "L", "PerCent", "\n\nMessage.a_b.c: L (%)\nStatistic.a_b.c: 0042"},
      {"", "x/y\\z w", "", "\n\nMessage.x_y_z_w: x/y\\z w (#)\nStatistic.x_y_z_w: 0042"},
      {"k", "L", "Seconds", "\n\nMessage.k: L (Seconds)\nStatistic.k: 0042"},
      {"k", "L", "timeresponse", "\n\nMessage.k: L (timeresponse)\nStatistic.k: 0042"},
  };
  for (const Case& c : cases) {
    clear_document();
    AddChannel(c.key, c.label, "0042", c.unit);
    EXPECT_EQ(document_text(), c.lines) << c.key << "|" << c.label;
  }
}

TEST_F(Channels, WholeRunInTheTextDialects) {
  EXPECT_EQ(four_channels(OutputMode::Dunmoric),
            "\n# text"
            "\n\nMessage.RFC_Open: RFC-Open Time (mSec)\nStatistic.RFC_Open: 0011"
            "\n\nMessage.Processing: Processing Time (mSec)\nStatistic.Processing: 0022"
            "\n\nMessage.RFC_Close: RFC-Close Time (mSec)\nStatistic.RFC_Close: 0033"
            "\n\nMessage.Response_Time: Response Time (mSec)\nStatistic.Response_Time: 0066"
            "\n");
  clear_document();
  EXPECT_EQ(four_channels(OutputMode::Ferrask),
            "\n# text\n> RFC-Open Time: 0011 mSec\n> Processing Time: 0022 mSec"
            "\n> RFC-Close Time: 0033 mSec\n> Response Time: 0066 mSec\n");
}

TEST_F(Channels, FerraskSelectsOneChannelByNumber) {
  struct Case {
    int selected;
    const char* printed;
  };
  const Case cases[] = {{1, "0011\n"}, {2, "0022\n"}, {4, "0066\n"},
                        {0, "\n"},      {-1, "\n"},    {444, "\n"}};
  for (const Case& c : cases) {
    // Makes the first channel of each case number 1 again, whatever the cases before it added.
    reset_channel_counter();
    clear_document();
    EXPECT_EQ(four_channels(OutputMode::Ferrask, c.selected), c.printed) << c.selected;
  }
}

TEST_F(Channels, CounterCountsEveryCallAcrossTheProcess) {
  set_report_style(ReportStyle{OutputMode::Ferrask, 12});
  for (int i = 1; i <= 12; ++i) AddChannel("", "System", std::to_string(i), "TimeResponse");
  EXPECT_EQ(channel_counter(), 12);
  // There is no line break after the value, unlike in the selection test above, because
  // EndDocument is not called here.
  EXPECT_EQ(document_text(), "12");  // only the twelfth appended anything
}

TEST_F(Channels, ItemChannelIsPrintedAtOnceAndLeavesTheDocumentEmpty) {
  append_document("text element");
  testing::internal::CaptureStdout();
  // The number 42 is padded to four digits, "0042". The text appended before is dropped: it is
  // neither printed nor left in the document.
  print_item_channel("PRD", 42);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "\n<Result><Channel>PRD</Channel>\n<Unit>Custom</Unit>\n<CustomUnit>"
            "TimeResponse</CustomUnit>\n<Value>0042</Value></Result>\n");
  EXPECT_EQ(document_text(), "");
}

}  // namespace
}  // namespace kolvameno
