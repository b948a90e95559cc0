/*
 * Feeds measured times to the two kinds of report and compares what comes out. ChannelReport
 * gathers its text and one channel per time in the document, which is printed later by others.
 * ItemReport waits for the one time its item names, prints that channel at once and leaves the
 * document empty. CapturedReport holds both the report and the output, so a test can tell gathered
 * text from printed text.
 */
#include "report/time_report.h"

#include <gtest/gtest.h>

#include <string>

#include "report/messages.h"
#include "support/captured_report.h"
#include "support/expected_output.h"

namespace kolvameno {
namespace {

using kvtest::CapturedReport;

// The order matters: ItemCase gives its expected time as an index into this array.
constexpr Measurement kAll[] = {Measurement::RfcOpen, Measurement::Processing,
                                Measurement::RfcClose, Measurement::Response};

TEST(ChannelReport, TheCallBeginsTheDocumentAndEveryTimeIsAChannel) {
  CapturedReport captured;
  // Must be gone afterwards, because call_succeeded starts the document anew.
  captured.report.append_document("left over");
  ChannelReport times(captured.report, "DEV");
  times.call_succeeded("SU01", false);
  for (const Measurement m : kAll) times.add_time(m, 1234);
  captured.report.end_document();
  // The whole document is compared in masked form, so the real value 1234 is looked for
  // separately.
  EXPECT_EQ(kvtest::masked(captured.report.document_text()),
            kvtest::xml_document("(DEV) SAP Kolvameno: TranId = SU01 (Respones-Times)"));
  EXPECT_NE(captured.report.document_text().find("<Value>1234</Value>"), std::string::npos);
  EXPECT_EQ(captured.output.out, "");  // the run prints the document
}

TEST(ChannelReport, KeysAndTheStartMarkInTheStatisticLines) {
  CapturedReport captured(ReportStyle{OutputMode::Dunmoric, std::nullopt, false});
  ChannelReport times(captured.report, "PRD");
  // The second argument adds ",Start..." to the text line; the test above passes false and gets
  // none.
  times.call_succeeded("SM50", true);
  times.add_time(Measurement::RfcOpen, 7);
  // A negative time is written as 0000, while 7 is filled up to 0007.
  times.add_time(Measurement::Response, -3);
  EXPECT_EQ(captured.report.document_text(),
            "\n# (PRD) SAP Kolvameno: TranId = SM50 (Respones-Times),Start..."
            "\n\nMessage.RFC_Open: RFC-Open Time (mSec)\nStatistic.RFC_Open: 0007"
            "\n\nMessage.Response_Time: Response Time (mSec)\nStatistic.Response_Time: 0000");
}

struct ItemCase {
  // Becomes part of the test's name, where gtest takes only letters, digits and underscores, so
  // the item's own name with its blanks and hyphens cannot serve.
  const char* name;
  std::string item_name;
  int printed_measurement;  // index into kAll; -1: none
};

class ItemReportTest : public ::testing::TestWithParam<ItemCase> {};

// Whichever time the item names is printed at once, under the system's display name, and
// no other; names are compared exactly.
TEST_P(ItemReportTest, PrintsOnlyTheItemsTimeAtOnce) {
  CapturedReport captured;
  ItemReport item(captured.report, GetParam().item_name, "sapdev01");
  item.call_succeeded("SU01", true);  // no text element in an item run
  EXPECT_EQ(captured.report.document_text(), "");
  for (int index = 0; index < 4; ++index) {
    // Remembers where the output stood, so that only what this one time adds is compared.
    const std::size_t printed_before = captured.output.out.size();
    // Every measurement gets its own value, 1000 to 1003, so a channel printed with another's time
    // would be noticed.
    item.add_time(kAll[index], 1000 + index);
    if (index != GetParam().printed_measurement) {
      EXPECT_EQ(captured.output.out.size(), printed_before) << index;
      continue;
    }
    EXPECT_EQ(captured.output.out.substr(printed_before),
              "\n<Result><Channel>sapdev01</Channel>\n<Unit>Custom</Unit>\n"
              "<CustomUnit>TimeResponse</CustomUnit>\n<Value>" +
                  std::to_string(1000 + index) + "</Value></Result>\n");
    // Flushed as soon as printed, and the document left empty.
    ASSERT_FALSE(captured.output.out_at_flush.empty());
    // The last flush saw the output at its full length, so nothing was printed after it.
    EXPECT_EQ(captured.output.out_at_flush.back(), captured.output.out.size());
    EXPECT_EQ(captured.report.document_text(), "");
  }
  EXPECT_EQ(item.item_found(), GetParam().printed_measurement >= 0);
  // The counter goes up only for a channel that was printed, so an unknown item leaves it at 0.
  EXPECT_EQ(captured.report.channel_counter(), GetParam().printed_measurement >= 0 ? 1 : 0);
}

// The first four cases are the labels in the order of kAll. The other three match nothing: a label
// in small letters, the key used in statistic lines, and an empty name.
INSTANTIATE_TEST_SUITE_P(
    Items, ItemReportTest,
    ::testing::Values(ItemCase{"RfcOpenTime", "RFC-Open Time", 0},
                      ItemCase{"ProcessingTime", "Processing Time", 1},
                      ItemCase{"RfcCloseTime", "RFC-Close Time", 2},
                      ItemCase{"ResponseTime", "Response Time", 3},
                      ItemCase{"NameInSmallLetters", "processing time", -1},
                      ItemCase{"KeyInsteadOfLabel", "Response_Time", -1},
                      ItemCase{"Empty", "", -1}),
    [](const ::testing::TestParamInfo<ItemCase>& param) { return std::string(param.param.name); });

// A failed system's channel is in PRTG's warning state (the strict PRTG mode writes it);
// a system's item is reported once, whoever gives its time again.
TEST(ItemReport, AFailedSystemsChannelCarriesTheWarningOnce) {
  for (const bool strict : {true, false}) {
    CapturedReport captured(ReportStyle{OutputMode::ExeXml, std::nullopt, strict});
    // Both items share one report, so their channels follow each other in the same output.
    ItemReport good(captured.report, "Response Time", "PRD.P00");
    good.add_time(Measurement::Response, 12);
    ItemReport failed(captured.report, "Response Time", "DEV.P00");
    // Has to come before the time, since add_time prints the finished channel at once and a later
    // mark could not get into it.
    failed.mark_failed();
    failed.add_time(Measurement::Response, 1);
    // The item has been reported already, so the value 2 must not show up in the output.
    failed.add_time(Measurement::Response, 2);
    const std::string warning = strict ? "\n<Warning>1</Warning>" : "";
    EXPECT_EQ(captured.output.out,
              "\n<Result><Channel>PRD.P00</Channel>\n<Unit>Custom</Unit>\n"
              "<CustomUnit>TimeResponse</CustomUnit>\n<Value>0012</Value></Result>\n"
              "\n<Result><Channel>DEV.P00</Channel>\n<Unit>Custom</Unit>\n"
              "<CustomUnit>TimeResponse</CustomUnit>\n<Value>0001</Value>" +
                  warning + "</Result>\n")
        << strict;
  }
}

// The message of an unknown item names the four an item run knows, as they are spelt.
TEST(ItemReport, TheUnknownItemsMessageNamesEveryItem) {
  const std::string message = msg::unknown_item("Response-Time");
  // A result of 0 from rfind with start 0 means that the message begins with this text.
  EXPECT_EQ(message.rfind("Error 1027: Unknown Item Response-Time - ", 0), 0u) << message;
  for (const Measurement m : kAll) {
    // Label and lookup must agree both ways, or the message would offer names that an item run
    // does not accept.
    EXPECT_EQ(measurement_named(measurement_label(m)), m);
    EXPECT_NE(message.find(std::string(measurement_label(m))), std::string::npos)
        << measurement_label(m);
  }
}

// The key has an underscore for the dot, PRD_P00, while the message text keeps PRD.P00 and adds
// the unit.
TEST(ItemReport, TheDisplayNameIsTheChannelsNameInStatisticLines) {
  CapturedReport captured(ReportStyle{OutputMode::Dunmoric, std::nullopt, false});
  ItemReport item(captured.report, "Processing Time", "PRD.P00");
  item.add_time(Measurement::Processing, 42);
  EXPECT_EQ(captured.output.out, "\n\nMessage.PRD_P00: PRD.P00 (mSec)\nStatistic.PRD_P00: 0042");
}

}  // namespace
}  // namespace kolvameno
