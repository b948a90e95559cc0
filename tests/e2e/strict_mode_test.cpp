// Texts in the result document, and the strict PRTG mode (Strict=Yes in Kolvameno.cfg): by
// default the sensor writes texts into its XML as they are and prints its console lines, the
// SapRfc.Ini line and the RFC error report on standard output; in strict mode standard
// output is one well-formed document, whatever happens.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "e2e/harness.h"
#include "e2e/sapsim_process.h"
#include "support/expected_output.h"
#include "support/text_patterns.h"

namespace kolvameno::e2e {
namespace {

// An exception text with markup characters and a Latin-1 letter (0xE4, a-umlaut).
constexpr const char* kSystems =
    "[system PRD]\n"
    "logon = 100 MONITOR secret\n"
    "[transaction PRD AMP]\n"
    "outcome = exception A&B <C> \xE4\n"
    "[transaction PRD DROP]\n"
    "outcome = drop\n"
    "[system QAS]\n"
    "logon = 100 MONITOR secret\n";

constexpr const char* kSensorDirectory =
    "C:\\Program Files\\PRTG Network Monitor\\Custom Sensors\\ExeXml\\";

std::string masked(const std::string& out) {
  const std::string timed =
      kvtest::replace_matches(out, "\\* [0-9]{2}:[0-9]{2}:[0-9]{2} ", "* hh:mm:ss ");
  const std::string valued = kvtest::replace_matches(timed, "<Value>[0-9]{4,}", "<Value>#");
  return kvtest::replace_matches(valued, "127\\.0\\.0\\.1:[0-9]+", "127.0.0.1:port");
}

using kvtest::xml_channel;
using kvtest::xml_document;

// The library's own texts differ from backend to backend; the report's form does not.
const std::string kReport =
    "RFC error\n"
    "operation/code  : RfcReceive\n"
    "key             : <text>\n"
    "status          : <text>\n"
    "message         : <text>\n"
    "internal status : <text>\n"
    "\n"
    "* Programm aborted...\n"
    "* Error at EoXput-File...\n";

std::string library_texts_masked(const std::string& out) {
  return kvtest::replace_matches(
      masked(out), "\n(key {12}|status {9}|message {8}|internal status) : [^\r\n]*",
      "\n$1 : <text>");
}

class DocumentTexts : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { sim_ = std::make_unique<SapsimProcess>(kSystems); }
  static void TearDownTestSuite() { sim_.reset(); }

  // A profile for `system`, destination `destination`, written by the profile tool (which
  // warns of the '&' but writes it) into the custom-sensor directory as `entry`.
  void write_profile(const std::string& entry, const std::string& system,
                     const std::string& destination, const std::string& password = "secret") {
    RunOptions input;
    input.input = password + "\n";
    const RunResult made = install_.run(
        "kolvameno-profile",
        {"new", "written.P00", "--force", "--extcompany", "Test", "--destination", destination,
         "--client", "100", "--user", "monitor", "--language", "E", "--mode", "R/3",
         "--hostname", "127.0.0.1", "--sysnr", "00", "--gwhost", "127.0.0.1", "--gwservice",
         std::to_string(sim_->port(system))},
        input);
    ASSERT_EQ(made.exit_code, 0) << made.out << made.err;
    install_.write_file(kSensorDirectory + entry, *install_.read_file("written.P00"));
  }

  void strict(const std::string& more = "") { install_.write_settings("Strict=Yes\n" + more); }

  static inline std::unique_ptr<SapsimProcess> sim_;
  Installation install_;
};

TEST_F(DocumentTexts, ByDefaultGoIntoTheXmlAsTheyAre) {
  write_profile("SAP1.P00", "PRD", "R&D");
  const RunResult ok = install_.sensor({"SAP1", "TRANID=SU01"});
  EXPECT_EQ(masked(ok.out),
            install_.console(xml_document("(R&D) SAP Kolvameno: TranId = SU01 (Respones-Times)")));
  EXPECT_EQ(ok.exit_code, 0);

  const RunResult failed = install_.sensor({"SAP1", "TRANID=AMP"});
  EXPECT_EQ(failed.out, install_.console(error_document(
                            "Error 1012: RFC-Exception raised - A&B <C> \xE4 - exception A&B "
                            "<C> \xE4 raised by RFC_CALL_TRANSACTION_USING")));
  EXPECT_EQ(failed.exit_code, 2);
}

TEST_F(DocumentTexts, InStrictModeAreEscapedAndWrittenAsUtf8) {
  strict();
  write_profile("SAP1.P00", "PRD", "R&D");
  const RunResult ok = install_.sensor({"SAP1", "TRANID=SU01"});
  EXPECT_EQ(masked(ok.out),
            install_.console(
                xml_document("(R&amp;D) SAP Kolvameno: TranId = SU01 (Respones-Times)")));
  EXPECT_EQ(ok.exit_code, 0);
  EXPECT_EQ(ok.err, "");

  const RunResult failed = install_.sensor({"SAP1", "TRANID=AMP"});
  EXPECT_EQ(failed.out,
            install_.console(error_document(
                "Error 1012: RFC-Exception raised - A&amp;B &lt;C&gt; \xC3\xA4 - exception "
                "A&amp;B &lt;C&gt; \xC3\xA4 raised by RFC_CALL_TRANSACTION_USING")));
  EXPECT_EQ(failed.exit_code, 2);
}

// The progress lines and the per-destination file's line are the console's, not PRTG's.
TEST_F(DocumentTexts, InStrictModeConsoleLinesGoToStandardError) {
  strict();
  write_profile("SAP1.P00", "PRD", "PRD");
  install_.write_file("SapRfc.PRD", "DEST=PRD\nTYPE=A\nASHOST=127.0.0.1\nSYSNR=00\nGWHOST=127.0.0.1\nGWSERV=" +
                                        std::to_string(sim_->port("PRD")) + "\n");
  const RunResult r = install_.sensor({"SAP1", "TRANID=SU01#"});
  EXPECT_EQ(masked(r.out),
            install_.console(xml_document("(PRD) SAP Kolvameno: TranId = SU01 (Respones-Times)")));
  EXPECT_EQ(masked(r.err),
            install_.console("* hh:mm:ss SAP Kolvameno Vers 4.3 / 29.08.22\n"
                             "* hh:mm:ss SAP1.P00, 127.0.0.1, PRD, 00, 100 State=Processing\n"
                             "* hh:mm:ss Kolvameno - TRANID=SU01 State=Executing\n"
                             "* SapRfc.Ini.......: PRD<\n"
                             "* Kolvam   Checking TranId: >SU01<\n"
                             "\n* hh:mm:ss SAP Kolvameno now processed...\n"));
  EXPECT_EQ(r.exit_code, 0);
}

TEST_F(DocumentTexts, InStrictModeError1011CarriesTheReason) {
  strict();
  write_profile("SAP1.P00", "PRD", "R&D", "wrong");
  const RunResult r = install_.sensor({"SAP1", "TRANID=SU01"});
  EXPECT_EQ(r.out, install_.console(error_document(
                       "Error 1011: RFC-Open for R&amp;D failed ! - Name or password is "
                       "incorrect (repeat logon)")));
  EXPECT_EQ(r.exit_code, 2);
}

// A profile refused for one of its lines says which, and why; the default mode's document
// stays as it always was.
TEST_F(DocumentTexts, InStrictModeAProfileErrorNamesItsLine) {
  write_profile("SAP1.P00", "PRD", "PRD");
  const std::string path = std::string(kSensorDirectory) + "SAP1.P00";
  install_.write_file(path, *install_.read_file(path) + "Client.....: 10\r\n");
  const std::string message = "Error 1003: Invalid Parameter(s) at SAP1.P00 found...";
  const RunResult plain = install_.sensor({"SAP1", "TRANID=SU01"});
  EXPECT_EQ(plain.out, install_.console(error_document(message)));
  strict();
  const RunResult r = install_.sensor({"SAP1", "TRANID=SU01"});
  // The tool writes the eleven lines; the short one follows them.
  EXPECT_EQ(r.out, install_.console(error_document(
                       message + " - Client.....: has 2 characters, at least 3 needed (line 12)")));
  EXPECT_EQ(r.exit_code, 2);
}

TEST_F(DocumentTexts, InStrictModeTheRfcErrorReportIsAlsoAnErrorDocument) {
  strict();
  write_profile("SAP1.P00", "PRD", "PRD");
  const RunResult r = install_.sensor({"SAP1", "TRANID=DROP"});
  EXPECT_TRUE(kvtest::matches_whole(
      r.out, install_.console(error_document(
                 "RFC error - operation/code: RfcReceive, key: [^<&]+, status: [^<&]+, "
                 "message: [^<&]+, internal status: [^<&]+"))))
      << r.out;
  EXPECT_EQ(library_texts_masked(r.err), install_.console(kReport));
  EXPECT_EQ(r.exit_code, 1);
}

// PRD drops the connection during the call; QAS answers.
TEST_F(DocumentTexts, ByDefaultABrokenConnectionEndsTheItemRunInTheReport) {
  write_profile("PRD.P00", "PRD", "PRD");
  write_profile("QAS.P00", "QAS", "QAS");
  install_.write_file(std::string(kSensorDirectory) + "Dravilon.Prf",
                      "# Gsng: ------------PRD.P00#QAS.P00#\n");
  const RunResult r = install_.sensor({"SAP1", "ITEM=Response:Time,TRANID=DROP"});
  EXPECT_EQ(library_texts_masked(r.out), install_.console("\n<Prtg>\n\n" + kReport));
  EXPECT_EQ(r.exit_code, 1);
}

// Its channel is in PRTG's warning state, not a response time as if it were fine, and the
// text says what broke.
TEST_F(DocumentTexts, InStrictModeABrokenConnectionFailsOnlyItsSystem) {
  strict();
  write_profile("PRD.P00", "PRD", "PRD");
  write_profile("QAS.P00", "QAS", "QAS");
  install_.write_file(std::string(kSensorDirectory) + "Dravilon.Prf",
                      "# Gsng: ------------PRD.P00#QAS.P00#\n");
  const RunResult r = install_.sensor({"SAP1", "ITEM=Response:Time,TRANID=DROP"});
  const std::string begin =
      install_.console(kvtest::kItemRunHead + kvtest::xml_warned_channel("PRD.P00") +
                       xml_channel("QAS.P00") +
                       "\n<Text>(***) Response Time: NoSystems=2, Processed=1, Failed=1 - "
                       "PRD.P00: Error 1014: RFC-Failure raised ! - ");
  const std::string out = masked(r.out);
  EXPECT_EQ(out.substr(0, begin.size()), begin);
  EXPECT_NE(out.find("connection", begin.size()), std::string::npos) << out;
  EXPECT_TRUE(out.ends_with(install_.console("</Text>\n\n</Prtg>\n\n"))) << out;
  EXPECT_EQ(library_texts_masked(r.err),
            install_.console(kReport.substr(0, kReport.find("\n\n") + 2)));
  EXPECT_EQ(r.exit_code, 0);
}

// PRTG keeps 2,000 characters of a text: the strict mode cuts its text element there, where
// the default mode writes the whole transaction code, as it always has.
TEST_F(DocumentTexts, InStrictModeNoTextIsLongerThanPrtgKeeps) {
  write_profile("SAP1.P00", "PRD", "PRD");
  const std::string code(2100, 'Z');
  const std::string text = "(PRD) SAP Kolvameno: TranId = " + code + " (Respones-Times)";
  const RunResult whole = install_.sensor({"SAP1", "TRANID=" + code});
  EXPECT_EQ(masked(whole.out), install_.console(xml_document(text)));
  strict();
  const RunResult cut = install_.sensor({"SAP1", "TRANID=" + code});
  EXPECT_EQ(masked(cut.out), install_.console(xml_document(text.substr(0, 2000))));
  EXPECT_EQ(cut.exit_code, 0);
}

// A settings file with a wrong line is reported in the strict mode it asks for.
TEST_F(DocumentTexts, InStrictModeABadSettingsLineIsReportedInIt) {
  install_.write_settings("Colour<x>=Blue\nstrict = yes\n");
  const RunResult r = install_.sensor({"SAP1", "TRANID=SU01"});
  EXPECT_EQ(r.out, install_.console(error_document(
                       "Error 1092: Unknown Setting Colour&lt;x&gt; at Line 1 in Settings-File "
                       "Kolvameno.cfg found...")));
  EXPECT_EQ(r.exit_code, 2);
}

// The text dialects are no XML: Strict=Yes changes nothing there.
TEST_F(DocumentTexts, InTheTextDialectsStrictModeChangesNothing) {
  strict("OutputMode=Dunmoric\n");
  write_profile("SAP1.P00", "PRD", "R&D");
  install_.write_file("SAP1.P00", *install_.read_file(std::string(kSensorDirectory) + "SAP1.P00"));
  const RunResult r = install_.sensor({"SAP1", "TRANID=SU01 $"});
  EXPECT_NE(r.out.find(install_.console("\n# (R&D) SAP Kolvameno: TranId = SU01")),
            std::string::npos)
      << r.out;
  EXPECT_EQ(r.out.rfind(install_.console("* "), 0), 0u) << r.out;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.exit_code, 0);
}

}  // namespace
}  // namespace kolvameno::e2e
