/*
 * Runs check_transaction against a scripted RFC library and compares what was sent, recorded,
 * printed and timed with fixed expectations. A test first sets script() to choose what the library
 * answers, then calls run(), then reads record() for the calls made, captured for the output and
 * times for the measurements. The script and the record are reached through global functions, so
 * the fixture starts each test with fresh_check(). Outcomes that come back as a result and
 * failures that end the process are covered by two parameterised suites built on the same fixture.
 */
#include "check/transaction_check.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "rfc/error_report.h"
#include "support/captured_report.h"
#include "support/fake_rfc32.h"
#include "support/fresh_check.h"
#include "support/process_end.h"
#include "support/recorded_times.h"
#include "support/work_directory.h"

namespace kolvameno {
namespace {

using fake_rfc::record;
using fake_rfc::script;

// Holds everything one check needs. The members live as long as the test, so a second run() in the
// same test meets the structure handles, output and times that the first one left; tests that
// count installs or calls over two runs depend on this.
class TransactionCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kvtest::fresh_check();
    // The two readings are fixed so that the open time can be compared exactly: 350 - 100 = 250.
    request.start_clock = 100;
    request.open_clock = 350;
  }
  // Runs while captured still exists, since the fixture's members are destroyed after TearDown;
  // the error report is thus reset before the report object it may write to is gone.
  void TearDown() override { reset_rfc_error_report(); }

  // Puts the code and the start flag into the shared request, leaving other settings such as
  // console_echo as the test made them. The whole result stays in the fixture for later checks;
  // the outcome alone is returned.
  int run(const std::string& code, bool start = false) {
    request.transaction_code = code;
    request.start = start;
    result = check_transaction(9, request, structures, captured.report, times);
    return result.outcome;
  }

  CheckRequest request;
  CheckResult result;
  CallStructures structures;
  kvtest::CapturedReport captured;
  kvtest::RecordedTimes times;
};

TEST_F(TransactionCheckTest, SendsTheListsAsTheFunctionExpectsThem) {
  EXPECT_EQ(run("SU01"), RFC_OK);

  ASSERT_EQ(record().installs.size(), 2u);
  ASSERT_EQ(record().calls.size(), 1u);
  const fake_rfc::Call& call = record().calls[0];
  EXPECT_EQ(call.handle, 9u);
  EXPECT_EQ(call.function, "RFC_CALL_TRANSACTION_USING");
  ASSERT_EQ(call.exporting.size(), 2u);
  EXPECT_EQ(call.exporting[0].name, "MODE");
  EXPECT_EQ(call.exporting[0].name_length, 4u);
  EXPECT_EQ(call.exporting[0].type, 0u);
  EXPECT_EQ(call.exporting[0].length, 1u);
  // MODE follows the start flag, which run() leaves false by default: N here, Y when a test passes
  // true.
  EXPECT_EQ(call.exporting[0].value, "N");
  EXPECT_EQ(call.exporting[1].name, "TCODE");
  EXPECT_EQ(call.exporting[1].name_length, 5u);
  EXPECT_EQ(call.exporting[1].type, 0u);
  EXPECT_EQ(call.exporting[1].length, 20u);
  // The field has a fixed width of 20, so the four characters of SU01 are followed by 16 blanks.
  EXPECT_EQ(call.exporting[1].value, "SU01                ");

  ASSERT_EQ(call.tables.size(), 2u);
  // The first two table operations must be the creates, BT_DATA before L_ERRORS; the entries are
  // taken by position, so another operation in front would fail the comparisons below.
  const fake_rfc::TableOperation& bt_create = record().table_operations.at(0);
  const fake_rfc::TableOperation& le_create = record().table_operations.at(1);
  EXPECT_EQ(call.tables[0].name, "BT_DATA");
  EXPECT_EQ(call.tables[0].name_length, 7u);
  EXPECT_EQ(call.tables[1].name, "L_ERRORS");
  EXPECT_EQ(call.tables[1].name_length, 8u);
  EXPECT_NE(call.tables[0].line_type, 0u);
  EXPECT_NE(call.tables[1].line_type, 0u);
  EXPECT_NE(call.tables[0].line_type, call.tables[1].line_type);
  EXPECT_EQ(bt_create.operation, "ItCreate");
  EXPECT_EQ(bt_create.table_name, "BT_DATA");
  // The line lengths are the sums of the field lengths of the two installed structures, 309 and
  // 625; the layout test below adds them up.
  EXPECT_EQ(bt_create.line_length, 309u);
  EXPECT_EQ(bt_create.occurs, 0u);
  EXPECT_EQ(bt_create.memory, 0u);
  EXPECT_EQ(le_create.table_name, "L_ERRORS");
  EXPECT_EQ(le_create.line_length, 625u);

  ASSERT_EQ(record().receives.size(), 1u);
  const fake_rfc::Receive& receive = record().receives[0];
  EXPECT_EQ(receive.handle, 9u);
  ASSERT_EQ(receive.importing.size(), 1u);
  EXPECT_EQ(receive.importing[0].name, "SUBRC");
  EXPECT_EQ(receive.importing[0].name_length, 5u);
  EXPECT_EQ(receive.importing[0].type, 8u);
  EXPECT_EQ(receive.importing[0].length, 4u);
  ASSERT_EQ(receive.tables.size(), 2u);
  // The receive must name the same two tables as the call, in the same order, not new ones.
  EXPECT_EQ(receive.tables[0].table, call.tables[0].table);
  EXPECT_EQ(receive.tables[1].table, call.tables[1].table);
  EXPECT_EQ(receive.tables[0].line_type, call.tables[0].line_type);
  EXPECT_TRUE(receive.exception_place_given);
}

TEST_F(TransactionCheckTest, LongCodeFillsTheFieldWithItsFirstTwentyCharacters) {
  request.console_echo = true;
  // The code has 25 letters. The field takes A to T and drops the last five, while the console
  // line and the recorded call keep all 25.
  run("ABCDEFGHIJKLMNOPQRSTUVWXY", true);
  EXPECT_EQ(captured.output.out, "* Kolvam   Checking TranId: >ABCDEFGHIJKLMNOPQRSTUVWXY<\n");
  ASSERT_EQ(record().calls.size(), 1u);
  EXPECT_EQ(record().calls[0].exporting[0].value, "Y");
  EXPECT_EQ(record().calls[0].exporting[1].value, "ABCDEFGHIJKLMNOPQRST");
  // The report hears of the call as it was asked for, the whole code.
  EXPECT_EQ(times.events.at(0), "call ABCDEFGHIJKLMNOPQRSTUVWXY start");
}

TEST_F(TransactionCheckTest, WithoutKeywordTheFieldIsBlankAndTheCodeEmpty) {
  request.console_echo = true;
  run("");
  EXPECT_EQ(captured.output.out, "* Kolvam   Checking TranId: ><\n");
  // An empty code is still sent as a full field of 20 blanks, not as a value of length zero.
  EXPECT_EQ(record().calls.at(0).exporting[1].value, std::string(20, ' '));
  EXPECT_EQ(times.events.at(0), "call ");
}

// The check's only console line; in the strict PRTG mode it goes to standard error.
TEST_F(TransactionCheckTest, TheCheckingLineIsAConsoleLineOfTheReport) {
  // This needs a report in another style, so check_transaction is called directly: run() would
  // write to captured. It also leaves captured empty for the last expectation, which shows that
  // nothing is printed without console_echo.
  kvtest::CapturedReport strict(ReportStyle{OutputMode::ExeXml, std::nullopt, true});
  request.console_echo = true;
  request.transaction_code = "SU01";
  check_transaction(9, request, structures, strict.report, times);
  EXPECT_EQ(strict.output.out, "");
  EXPECT_EQ(strict.output.err, "* Kolvam   Checking TranId: >SU01<\n");
  request.console_echo = false;
  run("SU01");
  EXPECT_EQ(captured.output.out, "");
}

TEST_F(TransactionCheckTest, StructuresDescribeTheBatchInputLines) {
  run("SU01");
  ASSERT_EQ(record().installs.size(), 2u);
  const fake_rfc::StructureInstall& data = record().installs[0];
  const fake_rfc::StructureInstall& messages = record().installs[1];
  EXPECT_EQ(data.name, "BDCDATA");
  EXPECT_EQ(data.element_count, 5u);
  EXPECT_EQ(messages.name, "BDCMSGCOLL");
  EXPECT_EQ(messages.element_count, 13u);

  // Writes each field as name:type:length:decimals:offset and ends with the sum of the lengths, so
  // one string comparison covers order, attributes and total. For the first structure the sum is
  // 40 + 4 + 1 + 132 + 132 = 309.
  auto layout = [](const fake_rfc::StructureInstall& s) {
    std::string text;
    unsigned int bytes = 0;
    for (const fake_rfc::Element& e : s.elements) {
      text += e.name + ":" + std::to_string(e.type) + ":" + std::to_string(e.length) + ":" +
              std::to_string(e.decimals) + ":" + std::to_string(e.offset) + " ";
      bytes += e.length;
    }
    return text + "= " + std::to_string(bytes);
  };
  EXPECT_EQ(layout(data),
            "PROGRAM:0:40:0:0 DYNPRO:6:4:0:0 DYNBEGIN:0:1:0:0 FNAM:0:132:0:0 FVAL:0:132:0:0 "
            "= 309");
  EXPECT_EQ(layout(messages),
            "TCODE:0:20:0:0 DYNAME:0:40:0:0 DYNUMB:0:4:0:0 MSGTYP:0:1:0:0 MSGSPRA:0:1:0:0 "
            "MSGID:0:20:0:0 MSGNR:0:3:0:0 MSGV1:0:100:0:0 MSGV2:0:100:0:0 MSGV3:0:100:0:0 "
            "MSGV4:0:100:0:0 ENV:0:4:0:0 FLDNAME:0:132:0:0 = 625");
  // The handles the library stored are the ones the tables are described with.
  EXPECT_EQ(record().calls[0].tables[0].line_type, 101u);
  // 101 and 102 are the handles the scripted library gives for the first and the second install,
  // so the order of the installs decides which table gets which.
  EXPECT_EQ(record().calls[0].tables[1].line_type, 102u);
}

TEST_F(TransactionCheckTest, StructuresAreInstalledOncePerRun) {
  run("SU01");
  EXPECT_EQ(structures.bdcdata, 101u);
  EXPECT_EQ(structures.bdcmsgcoll, 102u);
  // The second run is given the same structures object, already filled, and must use its handles
  // instead of installing again: two installs in all, but two calls.
  run("SM50");
  EXPECT_EQ(record().installs.size(), 2u);
  ASSERT_EQ(record().calls.size(), 2u);
  EXPECT_EQ(record().calls[1].tables[0].line_type, 101u);
  EXPECT_EQ(record().calls[1].tables[1].line_type, 102u);
  // Tables, on the other hand, live for one check only.
  EXPECT_EQ(record().tables_alive, 0u);
}

TEST_F(TransactionCheckTest, SuccessVisitsEveryLineAndGivesTheCallAndTwoTimes) {
  // The tables get different numbers of lines, 2 and 3, so that a loop using the wrong table's
  // count would show in the events.
  script().table_lines = {{"BT_DATA", 2}, {"L_ERRORS", 3}};
  script().subrc = 1001;  // neither SUBRC nor the messages decide
  EXPECT_EQ(run("SU01"), RFC_OK);
  EXPECT_TRUE(result.ok());
  EXPECT_EQ(result.error_text, "");

  std::vector<std::string> after_receive;
  bool received = false;
  for (const std::string& e : record().events) {
    // The push stands before the flag is updated, so RfcReceive itself is left out and the list
    // starts with the event after it.
    if (received) after_receive.push_back(e);
    received = received || e == "RfcReceive";
  }
  // Lines are numbered from 1, and both tables are read to their end before either is deleted.
  EXPECT_EQ(after_receive,
            (std::vector<std::string>{"ItFill BT_DATA", "ItGetLine BT_DATA 1", "ItGetLine BT_DATA 2",
                                      "ItFill L_ERRORS", "ItGetLine L_ERRORS 1",
                                      "ItGetLine L_ERRORS 2", "ItGetLine L_ERRORS 3",
                                      "ItDelete BT_DATA", "ItDelete L_ERRORS"}));

  EXPECT_EQ(times.events,
            (std::vector<std::string>{"call SU01", "RFC-Open Time", "Processing Time"}));
  // The open time is the run's two readings.
  EXPECT_EQ(times.times.at(0), 250);
  // The processing time is really measured, so no exact value can be expected here, just that it
  // is not negative.
  EXPECT_GE(times.times.at(1), 0);
  // The check writes no document.
  EXPECT_EQ(captured.report.document_text(), "");
  EXPECT_EQ(captured.output.out, "");
}

// The processing time is read once the open time is given: it covers giving it.
TEST_F(TransactionCheckTest, TheProcessingTimeCoversGivingTheOpenTime) {
  // The recorder runs this hook while it is being given a time. Sleeping 20 ms on the open time
  // delays whatever the check does next; if the clock were read before the open time is handed
  // over, the second time could come out below 20.
  times.on_time = [](Measurement measurement) {
    if (measurement == Measurement::RfcOpen) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  };
  run("SU01");
  ASSERT_EQ(times.times.size(), 2u);
  EXPECT_GE(times.times[1], 20);
}

// One scripted failure and what must come of it. A call_result other than 0 ends the check before
// any receive, so receive_result matters when call_result is 0, and received tells which of the
// two paths the case takes.
struct OutcomeCase {
  const char* name;
  int call_result;
  int receive_result;
  fake_rfc::Text exception;
  std::string error_text;
  bool received;
};

class OutcomeTest : public TransactionCheckTest, public ::testing::WithParamInterface<OutcomeCase> {};

TEST_P(OutcomeTest, FailureGivesItsErrorTextAndNoTimes) {
  script().call_result = GetParam().call_result;
  script().receive_result = GetParam().receive_result;
  script().exception_text = GetParam().exception;
  // The library's own code comes back unchanged as the outcome: the call's if it failed, otherwise
  // the receive's. NegativeCode shows that -1 passes through too.
  EXPECT_EQ(run("SU01"), GetParam().call_result ? GetParam().call_result
                                                : GetParam().receive_result);
  EXPECT_FALSE(result.ok());
  EXPECT_EQ(result.error_text, GetParam().error_text);
  EXPECT_EQ(record().receives.size(), GetParam().received ? 1u : 0u);
  // Not even the call event is recorded, so the check announces a call to the times after it has
  // succeeded, not before.
  EXPECT_TRUE(times.events.empty());
  // Both tables are deleted on every outcome, none of their lines visited.
  EXPECT_EQ(record().tables_alive, 0u);
  // rfind with position 0 matches at the start of the string alone, so this asks that no event
  // begins with ItFill.
  for (const std::string& e : record().events) EXPECT_EQ(e.rfind("ItFill", 0), std::string::npos);
}

// Code 1 gives error 1014 from the call and the receive alike. Codes 2 and 3 give 1012 and 1013
// with the exception text added, which may be missing and is not escaped. Other codes give 1015
// and drop the text, as the case with the text "ignored" shows.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, OutcomeTest,
    ::testing::Values(
        OutcomeCase{"CallFails", 1, 0, std::nullopt, "Error 1014: RFC-Failure raised !", false},
        OutcomeCase{"CallOtherCode", 5, 0, std::nullopt, "Error 1015: Other Failure raised !",
                    false},
        OutcomeCase{"ReceiveFails", 0, 1, std::nullopt, "Error 1014: RFC-Failure raised !", true},
        OutcomeCase{"Exception", 0, 2, "TCODE_NOT_FOUND",
                    "Error 1012: RFC-Exception raised - TCODE_NOT_FOUND", true},
        OutcomeCase{"ExceptionWithoutText", 0, 2, std::nullopt,
                    "Error 1012: RFC-Exception raised - ", true},
        OutcomeCase{"SysException", 0, 3, "SYSTEM_FAILURE <&>",
                    "Error 1013: Sys-Exception raised - SYSTEM_FAILURE <&>", true},
        OutcomeCase{"OtherCode", 0, 4, "ignored", "Error 1015: Other Failure raised !", true},
        OutcomeCase{"NegativeCode", 0, -1, std::nullopt, "Error 1015: Other Failure raised !",
                    true}),
    [](const ::testing::TestParamInfo<OutcomeCase>& param) { return param.param.name; });

// Failures of structures and tables end the process through the RFC error report.
struct FatalCase {
  const char* name;
  // Serves twice: it selects the step that is made to fail, and it is the text the report must
  // show as operation/code.
  std::string operation;
};

class FatalTest : public TransactionCheckTest, public ::testing::WithParamInterface<FatalCase> {
 protected:
  kvtest::WorkDirectory work;
};

TEST_P(FatalTest, EndsWithTheReportNamingTheStep) {
  const std::string& op = GetParam().operation;
  // Each case matches exactly one of these five conditions, so a single step fails and the steps
  // before it succeed.
  if (op == "RfcInstallStructure") script().install_result = 1;
  if (op == "ItCreate BT_DATA") script().failing_creates = {"BT_DATA"};
  if (op == "ItCreate L_ERRORS") script().failing_creates = {"L_ERRORS"};
  if (op == "ItDelete BT_DATA") script().failing_deletes = {"BT_DATA"};
  if (op == "ItDelete L_ERRORS") script().failing_deletes = {"L_ERRORS"};
  // The check does not return a result on this path, so the expectations below look at the
  // captured output instead of the outcome.
  kvtest::expect_process_end([this] { run("SU01"); }, 1);
  const std::string& out = captured.output.out;
  // Finding the text at position 0 means the output starts with it; anything printed earlier would
  // fail the test.
  EXPECT_EQ(out.rfind("RFC error\noperation/code  : " + op + "\nkey ", 0), 0u) << out;
  const std::string tail = "\n* Programm aborted...\n* Error at EoXput-File...\n";
  // Must be an ASSERT: with a shorter output the unsigned subtraction below would wrap around and
  // substr would throw.
  ASSERT_GE(out.size(), tail.size());
  EXPECT_EQ(out.substr(out.size() - tail.size()), tail);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, FatalTest,
    ::testing::Values(FatalCase{"Install", "RfcInstallStructure"},
                      FatalCase{"CreateData", "ItCreate BT_DATA"},
                      FatalCase{"CreateErrors", "ItCreate L_ERRORS"},
                      FatalCase{"DeleteData", "ItDelete BT_DATA"},
                      FatalCase{"DeleteErrors", "ItDelete L_ERRORS"}),
    [](const ::testing::TestParamInfo<FatalCase>& param) { return param.param.name; });

TEST_F(TransactionCheckTest, BrokenConnectionDuringTheCallEndsInTheReport) {
  kvtest::WorkDirectory work;
  script().receive_breaks_with = "RfcReceive";
  // Here the failure arises inside the library's receive rather than as a return code, so the RFC
  // environment is installed with this report before the run. TearDown resets it.
  install_rfc_environment(captured.report, false);
  kvtest::expect_process_end([this] { run("SU01"); }, 1);
  const std::string& out = captured.output.out;
  EXPECT_EQ(out.rfind("RFC error\noperation/code  : RfcReceive\n", 0), 0u) << out;
  // The report is plain text even though a check was under way; no PRTG document is begun.
  EXPECT_EQ(out.find("<Prtg>"), std::string::npos);
  EXPECT_TRUE(times.events.empty());
}

}  // namespace
}  // namespace kolvameno
