/*
 * Runs one system's check through run_single_system against the scripted RFC library and compares
 * exit code, printed text and the fate of the trace file. The fixture supplies a profile and run
 * state, and writes library events as {markers} into the same captured output, so one string
 * proves the order of library calls and printing. The tests go through run(), and mask the result
 * where it holds times. They cover success, the console echo, a failed open and a failed check.
 */
#include "run/single_run.h"

#include <gtest/gtest.h>

#include "config/settings.h"
#include "report/report.h"
#include "run/run_state.h"
#include "support/captured_report.h"
#include "support/expected_output.h"
#include "support/fake_rfc32.h"
#include "support/fresh_check.h"
#include "support/run_parameters.h"
#include "support/work_directory.h"

namespace kolvameno {
namespace {

using fake_rfc::script;
using kvtest::masked;
using kvtest::xml_channel;

class SingleRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kvtest::fresh_check();
    reset_run_state();
    // Set after the reset above, which would otherwise wipe the startup line and the profile name
    // again.
    run_state().startup_line = "* 10:00:00 SAP Kolvameno Vers 4.3 / 29.08.22";
    run_state().profile_name = "SAP1.P00";
    profile.destination = "DEV";
    profile.client = "100";
    profile.user = "MONI";
    profile.password = "secret";
    profile.hostname = "sapdev01";
    profile.sysnr = "05";
    // Markers in the output show when the run reached the library.
    script().on_event = [this](const std::string& event) {
      // Other events, such as the call itself, leave no marker, so the expected strings depend
      // only on environment, open and close. The close event carries its handle, hence the prefix
      // comparison.
      if (event == "RfcEnvironment" || event == "RfcOpen" || event.rfind("RfcClose", 0) == 0) {
        output.out += "{" + event + "}";
      }
    };
  }
  void TearDown() override { reset_rfc_error_report(); }

  // What the run prints on standard output; it must end with `exit_code`.
  std::string run(const std::string& parameters, int exit_code, bool echo = false) {
    kvtest::set_parameters(parameters);
    run_state().console_echo = echo;
    // A failed expectation is only noted and the output still returned: gtest's ASSERT macros
    // cannot be used in a function that returns a value.
    EXPECT_EQ(run_single_system(profile, settings, output), exit_code);
    // The text collects over the whole test. A test that calls run() more than once has to empty
    // the output in between.
    return output.out;
  }

  kvtest::WorkDirectory work;
  SystemProfile profile;
  Settings settings;
  kvtest::CapturedOutput output;
};

TEST_F(SingleRunTest, SuccessPrintsOneDocumentWithFourChannelsAfterTheClose) {
  // A trace left over from earlier, with an error in it, must not spoil a successful run, and it
  // is gone afterwards.
  kvtest::write_file("Dev_Rfc.Trc", "**** ERROR old block\nERROR 01234 old\n");
  std::string out = run("TRANID=SU01", 0);
  // The close marker comes before the document because the document reports the close time as one
  // of its channels. Handle 7 is what the scripted open gives when a test sets nothing else.
  EXPECT_EQ(masked(out),
            "{RfcEnvironment}{RfcOpen}{RfcClose 7}" +
                kvtest::xml_document("(DEV) SAP Kolvameno: TranId = SU01 (Respones-Times)"));
  EXPECT_FALSE(kvtest::file_exists("Dev_Rfc.Trc"));
}

// A transaction code of 3,499 characters once filled the document: exit code 0 with a
// document cut in its frame. The code is shortened inside the text element instead, and
// the document holds its four channels and its end.
TEST_F(SingleRunTest, AnOverlongTransactionCodeLeavesTheDocumentWhole) {
  // Without markers the output begins with the document itself, which the comparison at position 0
  // below relies on.
  script().on_event = nullptr;
  const std::string code(3499, 'Z');
  const std::string out = masked(run("TRANID=" + code, 0));
  const std::string channels = xml_channel("RFC-Open Time") + xml_channel("Processing Time") +
                               xml_channel("RFC-Close Time") + xml_channel("Response Time") +
                               "\n</Prtg>\n";
  // This has to stop the test: with a shorter output the subtraction in the next line would wrap
  // around to a huge position.
  ASSERT_GT(out.size(), channels.size());
  EXPECT_EQ(out.substr(out.size() - channels.size()), channels);
  EXPECT_EQ(out.rfind("\n<Prtg>\n\n<Text>(DEV) SAP Kolvameno: TranId = ZZZ", 0), 0u);
  // The Zs run right up to the closing tag, so the cut also took the "(Respones-Times)" that
  // normally follows the code.
  EXPECT_NE(out.find("ZZZ</Text>\n"), std::string::npos);
  EXPECT_LE(out.size(), kDocumentCapacity);
}

TEST_F(SingleRunTest, SuccessWithoutTraceFileIsNoError) {
  std::string out = run("TRANID=SU01", 0);
  EXPECT_NE(out.find("\n</Prtg>\n"), std::string::npos);
}

TEST_F(SingleRunTest, ConsoleEchoFramesTheRunWithProgressLines) {
  // One text tests two things: '#' ends what the Executing line shows, and START adds ",Start..."
  // to the document's title. The Processing line is made of the profile name and the host,
  // destination, system number and client from SetUp.
  std::string out = run("TRANID=SU01,START#ABC", 0, true);
  EXPECT_EQ(masked(out),
            "{RfcEnvironment}"
            "* hh:mm:ss SAP Kolvameno Vers 4.3 / 29.08.22\n"
            "* hh:mm:ss SAP1.P00, sapdev01, DEV, 05, 100 State=Processing\n"
            "* hh:mm:ss Kolvameno - TRANID=SU01,START State=Executing\n"
            "{RfcOpen}"
            "* Kolvam   Checking TranId: >SU01<\n"
            "{RfcClose 7}"
            "\n<Prtg>\n"
            "\n<Text>(DEV) SAP Kolvameno: TranId = SU01 (Respones-Times),Start...</Text>\n" +
                xml_channel("RFC-Open Time") + xml_channel("Processing Time") +
                xml_channel("RFC-Close Time") + xml_channel("Response Time") +
                "\n</Prtg>\n"
                "\n* hh:mm:ss SAP Kolvameno now processed...\n");
}

// The shown text and the code are kept apart because they can differ: "@TRANID=SU01" shows "(No
// Parameters)" and is still checked as SU01.
struct ShortCase {
  const char* name;
  std::string typed;
  std::string shown;  // in the Executing line
  std::string code;   // in the Checking line
};

class ShorteningTest : public SingleRunTest, public ::testing::WithParamInterface<ShortCase> {};

TEST_P(ShorteningTest, ExecutingLineShowsTheParametersUpToTheMarks) {
  std::string out = run(GetParam().typed, 0, true);
  // The words on both sides pin the shown text exactly; a stray trailing blank would fail the
  // test.
  EXPECT_NE(out.find(" Kolvameno - " + GetParam().shown + " State=Executing\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("* Kolvam   Checking TranId: >" + GetParam().code + "<\n"),
            std::string::npos)
      << out;
}

// The earlier of '#' and '@' ends the text, in either order. If nothing is left, or just
// "(Parameters " or "(No " with one blank, the line says "(No Parameters)". With two blanks "(No
// " no longer matches and is shown as it stands. The code is empty where no TRANID= was typed.
INSTANTIATE_TEST_SUITE_P(
    Parameters, ShorteningTest,
    ::testing::Values(ShortCase{"HashAfterStart", "TRANID=SU01,START#ABC", "TRANID=SU01,START",
                                "SU01"},
                      ShortCase{"EndsAtHash", "TRANID=SU01#", "TRANID=SU01", "SU01"},
                      ShortCase{"HashThenAt", "TRANID=SU01#x@y", "TRANID=SU01", "SU01"},
                      ShortCase{"AtThenHash", "TRANID=SM50@x#y", "TRANID=SM50", "SM50"},
                      ShortCase{"AtAlone", "TRANID=AB@CD", "TRANID=AB", "AB"},
                      ShortCase{"NoMarkButDollar", "TRANID=SU01 $", "TRANID=SU01 $", "SU01"},
                      ShortCase{"ParametersWordAlone", "(Parameters #ABC", "(No Parameters)", ""},
                      ShortCase{"NoWordAlone", "(No #ABC", "(No Parameters)", ""},
                      ShortCase{"NoWordWithTwoBlanks", "(No  #ABC", "(No  ", ""},
                      ShortCase{"AtFirst", "@TRANID=SU01", "(No Parameters)", "SU01"},
                      // The shown text is not written into the buffer: the code is still
                      // read at its typed position.
                      ShortCase{"HashFirst", "#TRANID=SU01", "(No Parameters)", "SU01"}),
    [](const ::testing::TestParamInfo<ShortCase>& param) { return std::string(param.param.name); });

TEST_F(SingleRunTest, FailedOpenEndsWithError1011AndClosesNothing) {
  // A handle of 0 stands for a failed open. The expected text therefore has no close marker, no
  // Checking line and, in spite of the echo, no closing "now processed" line.
  script().open_result = 0;
  std::string out = run("TRANID=SU01#", 2, true);
  EXPECT_EQ(masked(out),
            "{RfcEnvironment}"
            "* hh:mm:ss SAP Kolvameno Vers 4.3 / 29.08.22\n"
            "* hh:mm:ss SAP1.P00, sapdev01, DEV, 05, 100 State=Processing\n"
            "* hh:mm:ss Kolvameno - TRANID=SU01 State=Executing\n"
            "{RfcOpen}"
            "<Prtg>\n<Error>1</Error>\n<Text>Error 1011: RFC-Open for DEV failed !</Text>\n"
            "</Prtg>\n");
}

// A trial from a console ('@') shows why the open failed, in the library's words: a console
// line before the error document, on standard error in the strict PRTG mode (whose Error
// 1011 carries the trace's reason).
TEST_F(SingleRunTest, AFailedOpenInAConsoleTrialShowsTheLibrarysReason) {
  struct Case {
    bool strict;
    bool library_tells;
    std::string line;
    std::string document_text;
  };
  const std::string told = "* hh:mm:ss RFC-Open for DEV failed - key: RFC_ERROR_LOGON_FAILURE, "
                           "message: Name or password is incorrect (repeat logon)\n";
  const Case cases[] = {
      {false, true, told, "Error 1011: RFC-Open for DEV failed !"},
      // No trace to read: the strict mode's reason is the library's last error.
      {true, true, told,
       "Error 1011: RFC-Open for DEV failed ! - Name or password is incorrect (repeat logon)"},
      {false, false, "* hh:mm:ss RFC-Open for DEV failed - the RFC library names no error\n",
       "Error 1011: RFC-Open for DEV failed !"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // The cases share one fixture. Without this reset the key and message of the case before would
    // still answer in the last one, where the library must name no error.
    fake_rfc::reset();
    output = {};
    script().open_result = 0;
    if (c.library_tells) {
      script().last_key = "RFC_ERROR_LOGON_FAILURE";
      script().last_message = "Name or password is incorrect (repeat logon)";
    }
    settings.strict = c.strict;
    run_state().console_trial = true;
    const std::string out = masked(run("TRANID=SU01 @", 2, true));
    const std::string err = masked(output.err);
    const std::string document =
        "<Prtg>\n<Error>1</Error>\n<Text>" + c.document_text + "</Text>\n</Prtg>\n";
    EXPECT_TRUE(out.ends_with(c.strict ? document : c.line + document)) << out;
    // Comparing the two truth values tests both directions: the line must end standard error in
    // the strict mode and must not do so in the default mode.
    EXPECT_EQ(err.ends_with(c.line), c.strict) << err;
  }
}

TEST_F(SingleRunTest, FailedCheckCarriesTheTraceDiagnosisAndKeepsTheTrace) {
  // Of this trace only "partner sapdev01 broke off" reaches the document; the word ERROR, its
  // number and the line end are dropped.
  const std::string trace = "**** ERROR file opened\r\nERROR 01234 partner sapdev01 broke off\r\n";
  kvtest::write_file("Dev_Rfc.Trc", trace);
  // The open and the call succeed here; the failure shows up only when the result is received, and
  // the exception text becomes part of Error 1013.
  script().receive_result = 3;
  script().exception_text = "SYSTEM_FAILURE";
  std::string out = run("TRANID=SU01", 2);
  EXPECT_EQ(out,
            "{RfcEnvironment}{RfcOpen}{RfcClose 7}"
            "<Prtg>\n<Error>1</Error>\n<Text>Error 1013: Sys-Exception raised - SYSTEM_FAILURE"
            " - partner sapdev01 broke off</Text>\n</Prtg>\n");
  // After a failure the trace stays byte for byte as it was, while a successful run removes it.
  EXPECT_EQ(kvtest::read_file("Dev_Rfc.Trc"), trace);
}

TEST_F(SingleRunTest, FailedCheckWithoutTraceAsksToLookForIt) {
  script().call_result = 1;
  std::string out = run("TRANID=SU01", 2, true);
  // The close marker directly before the document shows that a failed check still closes its
  // connection, and does so before the error is printed.
  EXPECT_NE(out.find("{RfcClose 7}<Prtg>\n<Error>1</Error>\n<Text>Error 1014: RFC-Failure "
                     "raised ! - Look for Trace-File</Text>\n</Prtg>\n"),
            std::string::npos)
      << out;
  // Nothing follows the error document, also with echo on.
  EXPECT_EQ(out.substr(out.size() - 9), "\n</Prtg>\n");
}

}  // namespace
}  // namespace kolvameno
