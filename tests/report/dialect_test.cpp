// The channels of every dialect, as a report appends them.
#include "report/dialect.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "report/report.h"
#include "support/captured_report.h"

namespace kolvameno {
namespace {

using kvtest::CapturedReport;

// What a whole single run writes for four channels in `mode`.
std::string four_channels(OutputMode mode, std::optional<int> selected = std::nullopt) {
  // Each call has a report of its own, so callers need not clear a document or reset a counter
  // between runs. The text is returned by value because the report ends with this function.
  CapturedReport captured(ReportStyle{mode, selected});
  Report& report = captured.report;
  report.begin_document();
  report.begin_text();
  report.append_document("text");
  report.end_text();
  report.add_channel("RFC_Open", "RFC-Open Time", "0011", "TimeResponse");
  report.add_channel("Processing", "Processing Time", "0022", "TimeResponse");
  report.add_channel("RFC_Close", "RFC-Close Time", "0033", "TimeResponse");
  report.add_channel("Response_Time", "Response Time", "0066", "TimeResponse");
  report.end_document();
  return report.document_text();
}

TEST(Dialect, PrtgXml) {
  CapturedReport captured;
  Report& report = captured.report;
  // The key "RFC_Open" does not appear in the XML; only the label names the channel there. The
  // Dunmoric lines below are where the key counts.
  report.add_channel("RFC_Open", "RFC-Open Time", "0042", "TimeResponse");
  EXPECT_EQ(report.document_text(),
            "\n<Result><Channel>RFC-Open Time</Channel>\n<Unit>Custom</Unit>\n<CustomUnit>"
            "TimeResponse</CustomUnit>\n<Value>0042</Value></Result>\n");
  // Channels are appended, so without this the second comparison would still see the first
  // channel.
  report.clear_document();
  report.add_channel("", "<a & b>", "7", "");
  EXPECT_EQ(report.document_text(),
            "\n<Result><Channel><a & b></Channel>\n<Value>7</Value></Result>\n");
}

TEST(Dialect, StrictModeWritesLabelUnitAndValueAsXmlCharacterData) {
  // The third value of the style switches the strict mode on. It takes effect in Lobrine as well
  // as in ExeXml, as both write PRTG's XML.
  CapturedReport captured(ReportStyle{OutputMode::Lobrine, std::nullopt, true});
  captured.report.add_channel("", "R&D <\xE4>", "0042", "a&b");
  EXPECT_EQ(captured.report.document_text(),
            "\n<Result><Channel>R&amp;D &lt;\xC3\xA4&gt;</Channel>\n<Unit>Custom</Unit>\n"
            "<CustomUnit>a&amp;b</CustomUnit>\n<Value>0042</Value></Result>\n");
}

// PRTG's warning state of a channel: written in the strict PRTG mode alone.
TEST(Dialect, AWarningIsPrtgsElementInTheStrictModeAlone) {
  struct Case {
    ReportStyle style;
    const char* channel;
  };
  // All three cases pass the same warning, so only the style decides. Strict ExeXml puts the
  // Warning element after the value, inside Result; the same mode without strict omits it, and
  // Ferrask omits it although its strict value is true.
  const Case cases[] = {
      {ReportStyle{OutputMode::ExeXml, std::nullopt, true},
       "\n<Result><Channel>PRD</Channel>\n<Unit>Custom</Unit>\n<CustomUnit>TimeResponse"
       "</CustomUnit>\n<Value>0042</Value>\n<Warning>1</Warning></Result>\n"},
      {ReportStyle{OutputMode::ExeXml, std::nullopt, false},
       "\n<Result><Channel>PRD</Channel>\n<Unit>Custom</Unit>\n<CustomUnit>TimeResponse"
       "</CustomUnit>\n<Value>0042</Value></Result>\n"},
      {ReportStyle{OutputMode::Ferrask, std::nullopt, true}, "\n> PRD: 0042 mSec"},
  };
  for (const Case& c : cases) {
    CapturedReport captured(c.style);
    // The last argument asks for the warning state; the other tests leave it out and get no
    // Warning element.
    captured.report.add_channel("", "PRD", "0042", "TimeResponse", true);
    EXPECT_EQ(captured.report.document_text(), c.channel);
  }
}

TEST(Dialect, MirvaleAndLobrineWriteWhatExeXmlWrites) {
  const std::string exexml = four_channels(OutputMode::ExeXml);
  EXPECT_EQ(four_channels(OutputMode::Mirvale), exexml);
  EXPECT_EQ(four_channels(OutputMode::Lobrine), exexml);
}

TEST(Dialect, StatisticLines) {
  struct Case {
    const char* key;
    const char* label;
    const char* unit;
    const char* lines;
  };
  // The key names both lines of a channel and the label is the readable text after it. Without a
  // key the name is made from the label, so "x/y\z w" becomes "x_y_z_w" in the name and stays
  // unchanged in the text. A unit without a short form, such as "Seconds", is printed as it is.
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
    // A new report for each case keeps the lines of the case before out of the comparison.
    CapturedReport captured(ReportStyle{OutputMode::Dunmoric, std::nullopt});
    captured.report.add_channel(c.key, c.label, "0042", c.unit);
    EXPECT_EQ(captured.report.document_text(), c.lines) << c.key << "|" << c.label;
  }
}

TEST(Dialect, WholeRunInTheTextDialects) {
  // Dunmoric starts each channel with an empty line and leaves its last line open; the final line
  // break comes from end_document().
  EXPECT_EQ(four_channels(OutputMode::Dunmoric),
            "\n# text"
            "\n\nMessage.RFC_Open: RFC-Open Time (mSec)\nStatistic.RFC_Open: 0011"
            "\n\nMessage.Processing: Processing Time (mSec)\nStatistic.Processing: 0022"
            "\n\nMessage.RFC_Close: RFC-Close Time (mSec)\nStatistic.RFC_Close: 0033"
            "\n\nMessage.Response_Time: Response Time (mSec)\nStatistic.Response_Time: 0066"
            "\n");
  EXPECT_EQ(four_channels(OutputMode::Ferrask),
            "\n# text\n> RFC-Open Time: 0011 mSec\n> Processing Time: 0022 mSec"
            "\n> RFC-Close Time: 0033 mSec\n> Response Time: 0066 mSec\n");
}

TEST(Dialect, FerraskSelectsOneChannelByNumber) {
  struct Case {
    int selected;
    const char* printed;
  };
  // A selection prints the bare value: no free text, label or unit. Channels count from 1, so with
  // four channels the numbers 0, -1 and 444 match nothing and only the line break of
  // end_document() remains.
  const Case cases[] = {{1, "0011\n"}, {2, "0022\n"}, {4, "0066\n"},
                        {0, "\n"},      {-1, "\n"},    {444, "\n"}};
  for (const Case& c : cases) {
    EXPECT_EQ(four_channels(OutputMode::Ferrask, c.selected), c.printed) << c.selected;
  }
}

// The counter is the report's: an item run's channels count across its systems.
TEST(Dialect, CounterCountsEveryChannelOfTheReport) {
  CapturedReport captured(ReportStyle{OutputMode::Ferrask, 12});
  Report& report = captured.report;
  // The value passed is the channel's own number, so the text "12" shows which call was the one
  // that wrote.
  for (int i = 1; i <= 12; ++i) report.add_channel("", "System", std::to_string(i), "TimeResponse");
  EXPECT_EQ(report.channel_counter(), 12);
  EXPECT_EQ(report.document_text(), "12");  // only the twelfth appended anything
  // A report of its own starts at the first channel again.
  CapturedReport next(ReportStyle{OutputMode::Ferrask, 1});
  // A counter carried over from the first report would stand at 13 after this call, and channel 1
  // would not be written.
  next.report.add_channel("", "System", "1", "TimeResponse");
  EXPECT_EQ(next.report.document_text(), "1");
}

}  // namespace
}  // namespace kolvameno
