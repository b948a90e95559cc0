/*
 * Builds report documents call by call and compares them with the exact bytes expected. The style
 * set first decides the dialect, the Begin and End calls write its frame, and append_document
 * fills in text between them, up to kDocumentCapacity. An error document replaces whatever was
 * there with one fixed XML form. Style and document are reached through free functions and outlast
 * a test, so the fixture resets both. The later tests cover strict escaping and what is cut when
 * the text is too long.
 */
#include "report/result_document.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "report/output_mode.h"
#include "report/report_style.h"

namespace kolvameno {
namespace {

class ResultDocument : public ::testing::Test {
 protected:
  void SetUp() override {
    set_report_style(ReportStyle{});
    clear_document();
  }
  // Resets after the test too, so that a style set here does not reach tests that use the same
  // document without this fixture.
  void TearDown() override { SetUp(); }
  // The style has to be set before BeginDocument, which already writes in the dialect of the
  // current mode.
  void frame_with_text(OutputMode mode, std::optional<int> selected_channel) {
    set_report_style(ReportStyle{mode, selected_channel});
    BeginDocument();
    BeginText();
    append_document("free text");
    EndText();
    EndDocument();
  }
};

TEST_F(ResultDocument, FrameInEveryDialect) {
  struct Case {
    OutputMode mode;
    std::optional<int> selected_channel;
    const char* document;
  };
  // In the XML dialects BeginDocument gives "\n<Prtg>\n", BeginText "\n<Text>", EndText
  // "</Text>\n" and EndDocument "\n</Prtg>\n". The text dialects have only "\n# " before the text
  // and a newline at the end. A selected channel drops the text in Ferrask but not in Dunmoric.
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
    frame_with_text(c.mode, c.selected_channel);
    // No selection shows as -99 in a failure message, because 0 is a channel that can be selected.
    EXPECT_EQ(document_text(), c.document)
        << output_mode_name(c.mode) << " " << c.selected_channel.value_or(-99);
  }
}

TEST_F(ResultDocument, BeginDocumentDiscardsWhatWasThere) {
  append_document("old");
  set_report_style(ReportStyle{OutputMode::ExeXml, std::nullopt});
  BeginDocument();
  EXPECT_EQ(document_text(), "\n<Prtg>\n");
  append_document("old");
  // This dialect has no opening line, so an empty document shows that both the old text and the
  // earlier <Prtg> are gone.
  set_report_style(ReportStyle{OutputMode::Dunmoric, std::nullopt});
  BeginDocument();
  EXPECT_EQ(document_text(), "");
}

TEST_F(ResultDocument, ErrorDocumentIsTheSameInEveryModeAndReplacesEverything) {
  for (OutputMode mode : {OutputMode::ExeXml, OutputMode::Mirvale, OutputMode::Dunmoric,
                          OutputMode::Ferrask, OutputMode::Lobrine}) {
    // Channel 1 is selected in every round, so Ferrask, which drops its free text then, must still
    // give the error.
    frame_with_text(mode, 1);
    SetErrorDocument("Error 1006: <a & b>");
    EXPECT_EQ(document_text(),
              "<Prtg>\n<Error>1</Error>\n<Text>Error 1006: <a & b></Text>\n</Prtg>\n")
        << output_mode_name(mode);
  }
  // An empty message keeps its element, so the frame has the same shape with or without a text.
  SetErrorDocument("");
  EXPECT_EQ(document_text(), "<Prtg>\n<Error>1</Error>\n<Text></Text>\n</Prtg>\n");
}

TEST_F(ResultDocument, ErrorDocumentFromTheDocumentItself) {
  append_document("Error 1014: RFC-Failure raised ! - Look for Trace-File");
  // The message is the very text being replaced, so it must be read before the document is
  // emptied; otherwise the Text element would come out empty.
  SetErrorDocument(document_text());
  EXPECT_EQ(document_text(),
            "<Prtg>\n<Error>1</Error>\n<Text>Error 1014: RFC-Failure raised ! - Look for "
            "Trace-File</Text>\n</Prtg>\n");
}

TEST_F(ResultDocument, AppendKeepsWhatFitsTheCapacity) {
  // Leaves room for two bytes: of "bcd" only "bc" fits, and the last three bytes are the final 'a'
  // followed by "bc".
  append_document(std::string(kDocumentCapacity - 2, 'a'));
  append_document("bcd");
  EXPECT_EQ(document_text().size(), kDocumentCapacity);
  EXPECT_EQ(document_text().substr(kDocumentCapacity - 3), "abc");
  // A full document drops further text without any sign and keeps what it has.
  append_document("more");
  EXPECT_EQ(document_text().size(), kDocumentCapacity);
}

TEST_F(ResultDocument, OverlongErrorMessageIsCutButTheFrameStays) {
  SetErrorDocument(std::string(2 * kDocumentCapacity, 'x'));
  const std::string& text = document_text();
  EXPECT_EQ(text.size(), kDocumentCapacity);
  // The opening takes 30 bytes and the closing 16, so the message is cut to kDocumentCapacity - 46
  // bytes.
  EXPECT_EQ(text.substr(0, 30), "<Prtg>\n<Error>1</Error>\n<Text>");
  EXPECT_EQ(text.substr(text.size() - 16), "</Text>\n</Prtg>\n");
}

// In the strict PRTG mode the texts are character data of the XML; the frame stays as it is.
TEST_F(ResultDocument, StrictModeWritesTextsAsXmlCharacterData) {
  // The third field turns the strict mode on. The byte E4 then comes out as the two UTF-8 bytes C3
  // A4.
  set_report_style(ReportStyle{OutputMode::ExeXml, std::nullopt, true});
  BeginDocument();
  BeginText();
  append_document("(R&D) <\xE4>");
  EndText();
  EndDocument();
  EXPECT_EQ(document_text(), "\n<Prtg>\n\n<Text>(R&amp;D) &lt;\xC3\xA4&gt;</Text>\n\n</Prtg>\n");

  SetErrorDocument("Error 1002: Profile A&B.P00 is missing...");
  EXPECT_EQ(document_text(),
            "<Prtg>\n<Error>1</Error>\n<Text>Error 1002: Profile A&amp;B.P00 is "
            "missing...</Text>\n</Prtg>\n");
  // From the document itself, the text is escaped once.
  clear_document();
  append_document("a&b");
  SetErrorDocument(std::string("x<y"));
  EXPECT_EQ(document_text(), "<Prtg>\n<Error>1</Error>\n<Text>x&lt;y</Text>\n</Prtg>\n");

  // This form has no opening <Prtg>: it starts with a newline, gives the error and closes the
  // element. It too replaces what the document held.
  SetErrorEnding("RFC error - message: a&b");
  EXPECT_EQ(document_text(),
            "\n<Error>1</Error>\n<Text>RFC error - message: a&amp;b</Text>\n</Prtg>\n");

  // The frame of an overlong message stays whole, and no escape is cut.
  SetErrorDocument(std::string(2 * kDocumentCapacity, '&'));
  const std::string& text = document_text();
  // Less than the full capacity is allowed, since one '&' takes five bytes and up to four may stay
  // unused when the next does not fit.
  EXPECT_LE(text.size(), kDocumentCapacity);
  EXPECT_EQ(text.substr(text.size() - 21), "&amp;</Text>\n</Prtg>\n");
}

TEST_F(ResultDocument, StrictModeLeavesTheTextDialectsAlone) {
  for (OutputMode mode : {OutputMode::Dunmoric, OutputMode::Ferrask}) {
    set_report_style(ReportStyle{mode, std::nullopt, true});
    BeginDocument();
    BeginText();
    append_document("R&D \xE4");
    // EndText is left out here, and the document still ends in the same single newline.
    EndDocument();
    EXPECT_EQ(document_text(), "\n# R&D \xE4\n") << output_mode_name(mode);
    // Error documents are XML in these modes too, but the message goes in unescaped even though
    // strict is set.
    SetErrorDocument("a&b");
    EXPECT_EQ(document_text(), "<Prtg>\n<Error>1</Error>\n<Text>a&b</Text>\n</Prtg>\n");
  }
}

// A free text too long for the document is shortened inside its element; the channels and
// the document's end that follow it still fit, in every dialect.
TEST_F(ResultDocument, OverlongFreeTextIsShortenedInsideItsElementNeverTheFrame) {
  const std::string channel(180, 'c');  // longer than any channel of a check
  for (OutputMode mode : {OutputMode::ExeXml, OutputMode::Dunmoric, OutputMode::Ferrask}) {
    set_report_style(ReportStyle{mode, std::nullopt});
    BeginDocument();
    BeginText();
    append_document("(DEV) SAP Kolvameno: TranId = ");
    append_document(std::string(2 * kDocumentCapacity, 'T'));
    // The text before has used up the room, so nothing of this may appear; the check for a 'T'
    // right before the end shows it.
    append_document(" (Respones-Times)");
    EndText();
    for (int i = 0; i < 4; ++i) append_document(channel);
    EndDocument();
    const std::string& text = document_text();
    const bool xml = mode == OutputMode::ExeXml;
    const std::string end = xml ? "</Text>\n" + std::string(4 * channel.size(), 'c') +
                                      "\n</Prtg>\n"
                                : std::string(4 * channel.size(), 'c') + "\n";
    // Guards the subtractions below, which would wrap around if the text were shorter than its
    // expected end.
    ASSERT_GT(text.size(), end.size()) << output_mode_name(mode);
    EXPECT_EQ(text.substr(text.size() - end.size()), end) << output_mode_name(mode);
    EXPECT_EQ(text[text.size() - end.size() - 1], 'T') << output_mode_name(mode);
    EXPECT_LE(text.size(), kDocumentCapacity);
  }
}

// Outside the text element the whole capacity is there: an error text keeps all of it.
TEST_F(ResultDocument, TheRoomIsKeptOnlyWhileTheTextIsOpen) {
  BeginDocument();
  BeginText();
  EndText();
  // Reaching the full capacity shows that EndText gave back the room held for channels and the
  // document's end.
  append_document(std::string(kDocumentCapacity, 'x'));
  EXPECT_EQ(document_text().size(), kDocumentCapacity);
  clear_document();
  BeginText();
  SetErrorDocument(std::string(kDocumentCapacity, 'x'));  // ends the open element too
  EXPECT_EQ(document_text().size(), kDocumentCapacity);
}

}  // namespace
}  // namespace kolvameno
