#include "report/report.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "report/output_mode.h"
#include "support/captured_report.h"
#include "support/text_patterns.h"

namespace kolvameno {
namespace {

using kvtest::CapturedReport;

// The document of a report in `style` after a whole frame around a free text.
std::string frame_with_text(const ReportStyle& style) {
  CapturedReport captured(style);
  Report& report = captured.report;
  report.begin_document();
  report.begin_text();
  report.append_document("free text");
  report.end_text();
  report.end_document();
  return report.document_text();
}

TEST(Report, FrameInEveryDialect) {
  struct Case {
    OutputMode mode;
    std::optional<int> selected_channel;
    const char* document;
  };
  const Case cases[] = {
      {OutputMode::ExeXml, {}, "\n<Prtg>\n\n<Text>free text</Text>\n\n</Prtg>\n"},
      {OutputMode::Mirvale, {}, "\n<Prtg>\n\n<Text>free text</Text>\n\n</Prtg>\n"},
      {OutputMode::Lobrine, 1, "\n<Prtg>\n\n<Text>free text</Text>\n\n</Prtg>\n"},
      {OutputMode::Dunmoric, 1, "\n# free text\n"},
      {OutputMode::Ferrask, {}, "\n# free text\n"},
      {OutputMode::Ferrask, 2, "\n"},  // the selected channel alone
      {OutputMode::Ferrask, 0, "\n"},  // "CH=" without a number selects channel 0
  };
  for (const Case& c : cases) {
    EXPECT_EQ(frame_with_text(ReportStyle{c.mode, c.selected_channel}), c.document)
        << output_mode_name(c.mode) << " " << c.selected_channel.value_or(-99);
  }
}

TEST(Report, BeginDocumentDiscardsWhatWasThere) {
  CapturedReport xml;
  xml.report.append_document("old");
  xml.report.begin_document();
  EXPECT_EQ(xml.report.document_text(), "\n<Prtg>\n");
  CapturedReport lines(ReportStyle{OutputMode::Dunmoric, std::nullopt, false});
  lines.report.append_document("old");
  lines.report.begin_document();
  EXPECT_EQ(lines.report.document_text(), "");
}

TEST(Report, ErrorDocumentIsTheSameInEveryModeAndReplacesEverything) {
  for (OutputMode mode : {OutputMode::ExeXml, OutputMode::Mirvale, OutputMode::Dunmoric,
                          OutputMode::Ferrask, OutputMode::Lobrine}) {
    CapturedReport captured(ReportStyle{mode, 1});
    Report& report = captured.report;
    report.begin_document();
    report.begin_text();
    report.append_document("free text");
    report.set_error_document("Error 1006: <a & b>");
    EXPECT_EQ(report.document_text(),
              "<Prtg>\n<Error>1</Error>\n<Text>Error 1006: <a & b></Text>\n</Prtg>\n")
        << output_mode_name(mode);
    report.set_error_document("");
    EXPECT_EQ(report.document_text(), "<Prtg>\n<Error>1</Error>\n<Text></Text>\n</Prtg>\n");
  }
}

TEST(Report, ErrorDocumentFromTheDocumentItself) {
  CapturedReport captured;
  Report& report = captured.report;
  report.append_document("Error 1014: RFC-Failure raised ! - Look for Trace-File");
  report.set_error_document(report.document_text());
  EXPECT_EQ(report.document_text(),
            "<Prtg>\n<Error>1</Error>\n<Text>Error 1014: RFC-Failure raised ! - Look for "
            "Trace-File</Text>\n</Prtg>\n");
}

TEST(Report, AFailureReplacesTheDocumentPrintsItAndGivesExitCodeTwo) {
  CapturedReport captured(ReportStyle{OutputMode::Ferrask, 1});
  captured.report.append_document("text");
  EXPECT_EQ(captured.report.report_failure(Failure{"Error 1002: Profile X is missing..."}, false),
            kFailureExitCode);
  EXPECT_EQ(captured.output.out,
            "<Prtg>\n<Error>1</Error>\n<Text>Error 1002: Profile X is missing...</Text>\n"
            "</Prtg>\n");
  EXPECT_EQ(captured.output.err, "");
}

// A failure's reason: in the strict PRTG mode the text carries it; otherwise the documented
// message stays as it is, and only a file that cannot be read at all is told of besides: in
// the trace file in every mode, and on the console only in a trial from a console or in the
// strict PRTG mode (on standard error), where the line cannot land before the document PRTG
// reads.
TEST(Report, AFailuresReasonIsToldAsTheModeAllows) {
  struct Case {
    const char* what;
    bool strict;
    bool console_echo;
    Failure failure;
    const char* text;     // of the error document
    const char* console;  // where the mode prints console lines
    const char* traced;
  };
  const Failure short_field{"Error 1003: Invalid Parameter(s) at SAP1.P00 found...",
                            "Client.....: has 2 characters, at least 3 needed (line 3)"};
  const Failure utf16 = Failure::unreadable(
      "Error 1006: Username in Profile SAP1.P00 is missing...",
      "SAP1.P00 is saved as UTF-16; save it as ANSI");
  const char* utf16_line = "* SAP1.P00 is saved as UTF-16; save it as ANSI\n";
  const char* utf16_traced =
      "Kolvameno | UNREADABLE_FILE | SAP1.P00 is saved as UTF-16; save it as ANSI";
  const Case cases[] = {
      {"a line's reason, default mode", false, false, short_field,
       "Error 1003: Invalid Parameter(s) at SAP1.P00 found...", "", ""},
      {"a line's reason, default mode, trial", false, true, short_field,
       "Error 1003: Invalid Parameter(s) at SAP1.P00 found...", "", ""},
      {"a line's reason, strict mode", true, false, short_field,
       "Error 1003: Invalid Parameter(s) at SAP1.P00 found... - Client.....: has 2 characters, "
       "at least 3 needed (line 3)",
       "", ""},
      {"an unreadable file, default mode", false, false, utf16,
       "Error 1006: Username in Profile SAP1.P00 is missing...", "", utf16_traced},
      {"an unreadable file, default mode, trial", false, true, utf16,
       "Error 1006: Username in Profile SAP1.P00 is missing...", utf16_line, utf16_traced},
      {"an unreadable file, strict mode", true, false, utf16,
       "Error 1006: Username in Profile SAP1.P00 is missing... - SAP1.P00 is saved as UTF-16; "
       "save it as ANSI",
       utf16_line, utf16_traced},
      {"an unreadable file, strict mode, trial", true, true, utf16,
       "Error 1006: Username in Profile SAP1.P00 is missing... - SAP1.P00 is saved as UTF-16; "
       "save it as ANSI",
       utf16_line, utf16_traced},
  };
  for (const Case& c : cases) {
    CapturedReport captured(ReportStyle{OutputMode::ExeXml, std::nullopt, c.strict});
    EXPECT_EQ(captured.report.report_failure(c.failure, c.console_echo), kFailureExitCode)
        << c.what;
    const std::string document =
        "<Prtg>\n<Error>1</Error>\n<Text>" + std::string(c.text) + "</Text>\n</Prtg>\n";
    // The console line comes before the document, as the run prints it.
    EXPECT_EQ(captured.output.out, (c.strict ? "" : std::string(c.console)) + document) << c.what;
    EXPECT_EQ(captured.output.err, c.strict ? c.console : "") << c.what;
    EXPECT_EQ(captured.output.traced,
              *c.traced ? std::vector<std::string>{c.traced} : std::vector<std::string>{})
        << c.what;
  }
}

TEST(Report, AppendKeepsWhatFitsTheCapacity) {
  CapturedReport captured;
  Report& report = captured.report;
  report.append_document(std::string(kDocumentCapacity - 2, 'a'));
  report.append_document("bcd");
  EXPECT_EQ(report.document_text().size(), kDocumentCapacity);
  EXPECT_EQ(report.document_text().substr(kDocumentCapacity - 3), "abc");
  report.append_document("more");
  EXPECT_EQ(report.document_text().size(), kDocumentCapacity);
}

TEST(Report, OverlongErrorMessageIsCutButTheFrameStays) {
  CapturedReport captured;
  captured.report.set_error_document(std::string(2 * kDocumentCapacity, 'x'));
  const std::string& text = captured.report.document_text();
  EXPECT_EQ(text.size(), kDocumentCapacity);
  EXPECT_EQ(text.substr(0, 30), "<Prtg>\n<Error>1</Error>\n<Text>");
  EXPECT_EQ(text.substr(text.size() - 16), "</Text>\n</Prtg>\n");
}

// In the strict PRTG mode the texts are character data of the XML; the frame stays as it is.
TEST(Report, StrictModeWritesTextsAsXmlCharacterData) {
  CapturedReport captured(ReportStyle{OutputMode::ExeXml, std::nullopt, true});
  Report& report = captured.report;
  EXPECT_TRUE(report.strict_prtg());
  report.begin_document();
  report.begin_text();
  report.append_document("(R&D) <\xE4>");
  report.end_text();
  report.end_document();
  EXPECT_EQ(report.document_text(),
            "\n<Prtg>\n\n<Text>(R&amp;D) &lt;\xC3\xA4&gt;</Text>\n\n</Prtg>\n");

  report.set_error_document("Error 1002: Profile A&B.P00 is missing...");
  EXPECT_EQ(report.document_text(),
            "<Prtg>\n<Error>1</Error>\n<Text>Error 1002: Profile A&amp;B.P00 is "
            "missing...</Text>\n</Prtg>\n");
  // From the document itself, the text is escaped once.
  report.clear_document();
  report.append_document("a&b");
  report.set_error_document(std::string("x<y"));
  EXPECT_EQ(report.document_text(), "<Prtg>\n<Error>1</Error>\n<Text>x&lt;y</Text>\n</Prtg>\n");

  report.set_error_ending("RFC error - message: a&b");
  EXPECT_EQ(report.document_text(),
            "\n<Error>1</Error>\n<Text>RFC error - message: a&amp;b</Text>\n</Prtg>\n");

  // The frame of an overlong message stays whole, and no escape is cut.
  report.set_error_document(std::string(2 * kDocumentCapacity, '&'));
  const std::string& text = report.document_text();
  EXPECT_LE(text.size(), kDocumentCapacity);
  EXPECT_EQ(text.substr(text.size() - 21), "&amp;</Text>\n</Prtg>\n");
}

TEST(Report, StrictModeLeavesTheTextDialectsAlone) {
  for (OutputMode mode : {OutputMode::Dunmoric, OutputMode::Ferrask}) {
    CapturedReport captured(ReportStyle{mode, std::nullopt, true});
    Report& report = captured.report;
    EXPECT_FALSE(report.strict_prtg()) << output_mode_name(mode);
    report.begin_document();
    report.begin_text();
    report.append_document("R&D \xE4");
    report.end_document();
    EXPECT_EQ(report.document_text(), "\n# R&D \xE4\n") << output_mode_name(mode);
    report.set_error_document("a&b");
    EXPECT_EQ(report.document_text(), "<Prtg>\n<Error>1</Error>\n<Text>a&b</Text>\n</Prtg>\n");
  }
}

// Console lines go to standard output, in the strict PRTG mode (and only there) to standard
// error; the document always to standard output.
TEST(Report, ConsoleLinesLeaveStandardOutputOnlyInTheStrictPrtgMode) {
  struct Case {
    ReportStyle style;
    bool on_standard_error;
  };
  const Case cases[] = {
      {ReportStyle{OutputMode::ExeXml, std::nullopt, false}, false},
      {ReportStyle{OutputMode::ExeXml, std::nullopt, true}, true},
      {ReportStyle{OutputMode::Lobrine, 2, true}, true},
      {ReportStyle{OutputMode::Dunmoric, std::nullopt, true}, false},
      {ReportStyle{OutputMode::Ferrask, std::nullopt, true}, false},
  };
  for (const Case& c : cases) {
    CapturedReport captured(c.style);
    captured.report.print_console("* line\n");
    captured.report.append_document("doc");
    captured.report.print_document("\n");
    EXPECT_EQ(captured.output.err, c.on_standard_error ? "* line\n" : "")
        << output_mode_name(c.style.output_mode);
    EXPECT_EQ(captured.output.out, c.on_standard_error ? "doc\n" : "* line\ndoc\n")
        << output_mode_name(c.style.output_mode);
  }
}

// A free text too long for the document is shortened inside its element; the channels and
// the document's end that follow it still fit, in every dialect.
TEST(Report, OverlongFreeTextIsShortenedInsideItsElementNeverTheFrame) {
  const std::string channel(180, 'c');  // longer than any channel of a check
  for (OutputMode mode : {OutputMode::ExeXml, OutputMode::Dunmoric, OutputMode::Ferrask}) {
    CapturedReport captured(ReportStyle{mode, std::nullopt});
    Report& report = captured.report;
    report.begin_document();
    report.begin_text();
    report.append_document("(DEV) SAP Kolvameno: TranId = ");
    report.append_document(std::string(2 * kDocumentCapacity, 'T'));
    report.append_document(" (Respones-Times)");
    report.end_text();
    for (int i = 0; i < 4; ++i) report.append_document(channel);
    report.end_document();
    const std::string& text = report.document_text();
    const bool xml = mode == OutputMode::ExeXml;
    const std::string end = xml ? "</Text>\n" + std::string(4 * channel.size(), 'c') +
                                      "\n</Prtg>\n"
                                : std::string(4 * channel.size(), 'c') + "\n";
    ASSERT_GT(text.size(), end.size()) << output_mode_name(mode);
    EXPECT_EQ(text.substr(text.size() - end.size()), end) << output_mode_name(mode);
    EXPECT_EQ(text[text.size() - end.size() - 1], 'T') << output_mode_name(mode);
    EXPECT_LE(text.size(), kDocumentCapacity);
  }
}

// Outside the text element the whole capacity is there: an error text keeps all of it.
TEST(Report, TheRoomIsKeptOnlyWhileTheTextIsOpen) {
  CapturedReport captured;
  Report& report = captured.report;
  report.begin_document();
  report.begin_text();
  report.end_text();
  report.append_document(std::string(kDocumentCapacity, 'x'));
  EXPECT_EQ(report.document_text().size(), kDocumentCapacity);
  report.clear_document();
  report.begin_text();
  report.set_error_document(std::string(kDocumentCapacity, 'x'));  // ends the open element too
  EXPECT_EQ(report.document_text().size(), kDocumentCapacity);
}

const ReportStyle kStrict{OutputMode::ExeXml, std::nullopt, true};

// The content of the document's text element.
std::string text_of(const std::string& document) {
  const std::size_t begin = document.find("<Text>");
  const std::size_t end = document.find("</Text>");
  if (begin == std::string::npos || end == std::string::npos) return "(no text element)";
  return document.substr(begin + 6, end - begin - 6);
}

// PRTG keeps 2,000 characters of a text: the strict mode cuts there, inside the element,
// and never inside an escape; the default mode writes what it always wrote.
TEST(Report, StrictModeCutsEveryTextElementAtPrtgsLimit) {
  const std::string overlong = "x" + std::string(2 * kPrtgTextLimit, '&');
  struct Case {
    const char* name;
    void (*write)(Report& report, const std::string& text);
    std::string end;  // of the document, which stays whole
  };
  const Case cases[] = {
      {"FreeText",
       [](Report& report, const std::string& text) {
         report.begin_document();
         report.begin_text();
         report.append_document(text);
         report.end_text();
         report.end_document();
       },
       "&amp;</Text>\n\n</Prtg>\n"},
      {"ErrorDocument",
       [](Report& report, const std::string& text) { report.set_error_document(text); },
       "&amp;</Text>\n</Prtg>\n"},
      {"ErrorEnding",
       [](Report& report, const std::string& text) { report.set_error_ending(text); },
       "&amp;</Text>\n</Prtg>\n"},
  };
  for (const Case& c : cases) {
    CapturedReport strict(kStrict);
    c.write(strict.report, overlong);
    const std::string& document = strict.report.document_text();
    const std::string text = text_of(document);
    EXPECT_LE(text.size(), kPrtgTextLimit) << c.name;
    EXPECT_GT(text.size(), kPrtgTextLimit - 5) << c.name;
    ASSERT_GT(document.size(), c.end.size());
    EXPECT_EQ(document.substr(document.size() - c.end.size()), c.end) << c.name;

    CapturedReport plain;
    c.write(plain.report, overlong);
    EXPECT_GT(text_of(plain.report.document_text()).size(), kPrtgTextLimit) << c.name;
  }
}

// A document's channels have names of their own, across the pieces an item run prints; the
// next document starts afresh. The default mode writes the labels as given.
TEST(Report, StrictModeKeepsChannelNamesUniqueWithinADocument) {
  const auto printed_names = [](const ReportStyle& style) {
    CapturedReport captured(style);
    Report& report = captured.report;
    const auto piece = [&report](const char* label) {
      report.clear_document();
      report.add_channel("", label, "0001", "TimeResponse");
      report.print_document();
    };
    report.begin_document();
    piece("PRD.P00");
    piece("PRD.P00");
    piece("QAS.P00");
    piece("PRD.P00");
    report.begin_document();
    piece("PRD.P00");
    report.set_error_document("error");
    report.clear_document();
    piece("PRD.P00");
    std::string names;
    for (const std::vector<std::string>& match :
         kvtest::every_match(captured.output.out, "<Channel>([^<]*)</Channel>")) {
      names += match[1] + ";";
    }
    return names;
  };
  EXPECT_EQ(printed_names(kStrict), "PRD.P00;PRD.P00 (2);QAS.P00;PRD.P00 (3);PRD.P00;PRD.P00;");
  EXPECT_EQ(printed_names(ReportStyle{}), "PRD.P00;PRD.P00;QAS.P00;PRD.P00;PRD.P00;PRD.P00;");
}

// A text after more channels than PRTG shows says so, however long the text: the note is
// kept whole within PRTG's limit. Up to the limit, and in the default mode, no note.
TEST(Report, PastPrtgsChannelLimitTheTextSaysSo) {
  const std::string note = " (PRTG shows at most 50 of these 51 channels)";
  struct Case {
    const char* name;
    ReportStyle style;
    std::size_t channels;
    std::string text;
    bool noted;
  };
  const Case cases[] = {
      {"AtTheLimit", kStrict, kPrtgChannelLimit, "summary", false},
      {"PastTheLimit", kStrict, kPrtgChannelLimit + 1, "summary", true},
      {"PastTheLimitWithALongText", kStrict, kPrtgChannelLimit + 1, std::string(3000, 's'), true},
      {"DefaultMode", ReportStyle{}, kPrtgChannelLimit + 1, "summary", false},
  };
  for (const Case& c : cases) {
    for (const bool error_ending : {false, true}) {
      CapturedReport captured(c.style);
      Report& report = captured.report;
      report.begin_document();
      for (std::size_t i = 0; i < c.channels; ++i) {
        report.clear_document();
        report.add_channel("", "system " + std::to_string(i), "0001", "TimeResponse");
      }
      report.clear_document();
      if (error_ending) {
        report.set_error_ending(c.text);
      } else {
        report.begin_text();
        report.append_document(c.text);
        report.end_text();
      }
      const std::string text = text_of(report.document_text());
      const bool ends_with_note =
          text.size() >= note.size() && text.substr(text.size() - note.size()) == note;
      EXPECT_EQ(ends_with_note, c.noted) << c.name << " " << error_ending << ": " << text;
      if (c.noted) {
        EXPECT_EQ(text.substr(0, c.text.size() < 100 ? c.text.size() : 100),
                  c.text.substr(0, 100))
            << c.name;
        EXPECT_LE(text.size(), kPrtgTextLimit) << c.name;
      }
    }
  }
}

TEST(Report, TheStrictModeCompletesAFailuresTextWithItsReason) {
  const Failure with_reason{"Error 1002: Profile SAP1.P00 is missing...", "looked in D:\\"};
  const Failure without{"Error 1001: Parameter for Profile-Name is missing !"};
  CapturedReport strict(kStrict);
  EXPECT_EQ(strict.report.failure_text(with_reason),
            "Error 1002: Profile SAP1.P00 is missing... - looked in D:\\");
  EXPECT_EQ(strict.report.failure_text(without), without.message);
  EXPECT_EQ(strict.report.report_failure(with_reason, false), kFailureExitCode);
  EXPECT_EQ(strict.output.out,
            "<Prtg>\n<Error>1</Error>\n<Text>Error 1002: Profile SAP1.P00 is missing... - "
            "looked in D:\\</Text>\n</Prtg>\n");

  // The default mode and the text dialects keep the documented message alone.
  for (const ReportStyle& style : {ReportStyle{}, ReportStyle{OutputMode::Ferrask, {}, true}}) {
    CapturedReport plain(style);
    EXPECT_EQ(plain.report.failure_text(with_reason), with_reason.message);
  }
}

}  // namespace
}  // namespace kolvameno
