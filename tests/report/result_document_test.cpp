#include "report/result_document.h"

#include <gtest/gtest.h>

#include <string>

#include "report/output_mode.h"
#include "run/run_state.h"

namespace kolvameno {
namespace {

class ResultDocument : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_run_state();
    clear_document();
  }
  void TearDown() override {
    reset_run_state();
    clear_document();
  }
  void frame_with_text(OutputMode mode, const std::string& parameters) {
    run_state().output_mode = mode;
    run_state().run_parameters = parameters;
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
    const char* parameters;
    const char* document;
  };
  const Case cases[] = {
      {OutputMode::ExeXml, "", "\n<Prtg>\n\n<Text>free text</Text>\n\n</Prtg>\n"},
      {OutputMode::Mirvale, "", "\n<Prtg>\n\n<Text>free text</Text>\n\n</Prtg>\n"},
      {OutputMode::Lobrine, "CH=1", "\n<Prtg>\n\n<Text>free text</Text>\n\n</Prtg>\n"},
      {OutputMode::Dunmoric, "CH=1", "\n# free text\n"},
      {OutputMode::Ferrask, "", "\n# free text\n"},
      {OutputMode::Ferrask, "TRANID=SU01 CH=2", "\n"},  // the selected channel alone
  };
  for (const Case& c : cases) {
    frame_with_text(c.mode, c.parameters);
    EXPECT_EQ(document_text(), c.document) << output_mode_name(c.mode) << " " << c.parameters;
  }
}

TEST_F(ResultDocument, BeginDocumentDiscardsWhatWasThere) {
  append_document("old");
  run_state().output_mode = OutputMode::ExeXml;
  BeginDocument();
  EXPECT_EQ(document_text(), "\n<Prtg>\n");
  append_document("old");
  run_state().output_mode = OutputMode::Dunmoric;
  BeginDocument();
  EXPECT_EQ(document_text(), "");
}

TEST_F(ResultDocument, ErrorDocumentIsTheSameInEveryModeAndReplacesEverything) {
  for (OutputMode mode : {OutputMode::ExeXml, OutputMode::Mirvale, OutputMode::Dunmoric,
                          OutputMode::Ferrask, OutputMode::Lobrine}) {
    frame_with_text(mode, "CH=1");
    SetErrorDocument("Error 1006: <a & b>");
    EXPECT_EQ(document_text(),
              "<Prtg>\n<Error>1</Error>\n<Text>Error 1006: <a & b></Text>\n</Prtg>\n")
        << output_mode_name(mode);
  }
  SetErrorDocument("");
  EXPECT_EQ(document_text(), "<Prtg>\n<Error>1</Error>\n<Text></Text>\n</Prtg>\n");
}

TEST_F(ResultDocument, ErrorDocumentFromTheDocumentItself) {
  append_document("Error 1014: RFC-Failure raised ! - Look for Trace-File");
  SetErrorDocument(document_text());
  EXPECT_EQ(document_text(),
            "<Prtg>\n<Error>1</Error>\n<Text>Error 1014: RFC-Failure raised ! - Look for "
            "Trace-File</Text>\n</Prtg>\n");
}

TEST_F(ResultDocument, AppendKeepsWhatFitsTheCapacity) {
  append_document(std::string(kDocumentCapacity - 2, 'a'));
  append_document("bcd");
  EXPECT_EQ(document_text().size(), kDocumentCapacity);
  EXPECT_EQ(document_text().substr(kDocumentCapacity - 3), "abc");
  append_document("more");
  EXPECT_EQ(document_text().size(), kDocumentCapacity);
}

TEST_F(ResultDocument, OverlongErrorMessageIsCutButTheFrameStays) {
  SetErrorDocument(std::string(2 * kDocumentCapacity, 'x'));
  const std::string& text = document_text();
  EXPECT_EQ(text.size(), kDocumentCapacity);
  EXPECT_EQ(text.substr(0, 30), "<Prtg>\n<Error>1</Error>\n<Text>");
  EXPECT_EQ(text.substr(text.size() - 16), "</Text>\n</Prtg>\n");
}

}  // namespace
}  // namespace kolvameno
