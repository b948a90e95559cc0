#include "check/transaction_check.h"

#include <gtest/gtest.h>

#include "report/channels.h"
#include "report/report_style.h"
#include "report/result_document.h"
#include "rfc/error_report.h"
#include "support/expected_output.h"
#include "support/fake_rfc32.h"
#include "support/fresh_check.h"
#include "support/process_end.h"
#include "support/text_patterns.h"
#include "support/work_directory.h"

namespace kolvameno {
namespace {

using fake_rfc::record;
using fake_rfc::script;

class TransactionCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kvtest::fresh_check();
    request.destination = "DEV";
    request.start_clock = 100;
    request.open_clock = 350;
  }
  void TearDown() override { set_report_style(ReportStyle{}); }

  int run(const std::string& code, bool start = false) {
    request.transaction_code = code;
    request.start = start;
    result = check_transaction(9, request);
    return result.outcome;
  }

  CheckRequest request;
  CheckResult result;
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
  EXPECT_EQ(call.exporting[0].value, "N");
  EXPECT_EQ(call.exporting[1].name, "TCODE");
  EXPECT_EQ(call.exporting[1].name_length, 5u);
  EXPECT_EQ(call.exporting[1].type, 0u);
  EXPECT_EQ(call.exporting[1].length, 20u);
  EXPECT_EQ(call.exporting[1].value, "SU01                ");

  ASSERT_EQ(call.tables.size(), 2u);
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
  EXPECT_EQ(receive.tables[0].table, call.tables[0].table);
  EXPECT_EQ(receive.tables[1].table, call.tables[1].table);
  EXPECT_EQ(receive.tables[0].line_type, call.tables[0].line_type);
  EXPECT_TRUE(receive.exception_place_given);
}

TEST_F(TransactionCheckTest, LongCodeFillsTheFieldWithItsFirstTwentyCharacters) {
  request.console_echo = true;
  ::testing::internal::CaptureStdout();
  run("ABCDEFGHIJKLMNOPQRSTUVWXY", true);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "* Kolvam   Checking TranId: >ABCDEFGHIJKLMNOPQRSTUVWXY<\n");
  ASSERT_EQ(record().calls.size(), 1u);
  EXPECT_EQ(record().calls[0].exporting[0].value, "Y");
  EXPECT_EQ(record().calls[0].exporting[1].value, "ABCDEFGHIJKLMNOPQRST");
  EXPECT_NE(document_text().find(
                "(DEV) SAP Kolvameno: TranId = ABCDEFGHIJKLMNOPQRSTUVWXY (Respones-Times),Start..."
                "</Text>"),
            std::string::npos);
}

TEST_F(TransactionCheckTest, WithoutKeywordTheFieldIsBlankAndTheTextEmpty) {
  request.console_echo = true;
  ::testing::internal::CaptureStdout();
  run("");
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "* Kolvam   Checking TranId: ><\n");
  EXPECT_EQ(record().calls.at(0).exporting[1].value, std::string(20, ' '));
  EXPECT_NE(document_text().find("TranId =  (Respones-Times)</Text>"), std::string::npos);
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
  EXPECT_EQ(record().calls[0].tables[1].line_type, 102u);
}

TEST_F(TransactionCheckTest, StructuresAreInstalledOncePerProcess) {
  run("SU01");
  run("SM50");
  EXPECT_EQ(record().installs.size(), 2u);
  ASSERT_EQ(record().calls.size(), 2u);
  EXPECT_EQ(record().calls[1].tables[0].line_type, 101u);
  EXPECT_EQ(record().calls[1].tables[1].line_type, 102u);
  // Tables, on the other hand, live for one check only.
  EXPECT_EQ(record().tables_alive, 0u);
}

TEST_F(TransactionCheckTest, SuccessVisitsEveryLineAndWritesTextAndTwoChannels) {
  script().table_lines = {{"BT_DATA", 2}, {"L_ERRORS", 3}};
  script().subrc = 1001;  // neither SUBRC nor the messages decide
  EXPECT_EQ(run("SU01"), RFC_OK);
  EXPECT_TRUE(result.ok());
  EXPECT_EQ(result.error_text, "");

  std::vector<std::string> after_receive;
  bool received = false;
  for (const std::string& e : record().events) {
    if (received) after_receive.push_back(e);
    received = received || e == "RfcReceive";
  }
  EXPECT_EQ(after_receive,
            (std::vector<std::string>{"ItFill BT_DATA", "ItGetLine BT_DATA 1", "ItGetLine BT_DATA 2",
                                      "ItFill L_ERRORS", "ItGetLine L_ERRORS 1",
                                      "ItGetLine L_ERRORS 2", "ItGetLine L_ERRORS 3",
                                      "ItDelete BT_DATA", "ItDelete L_ERRORS"}));

  EXPECT_EQ(kvtest::masked(document_text()),
            "\n<Prtg>\n"
            "\n<Text>(DEV) SAP Kolvameno: TranId = SU01 (Respones-Times)</Text>\n"
            "\n<Result><Channel>RFC-Open Time</Channel>\n<Unit>Custom</Unit>\n"
            "<CustomUnit>TimeResponse</CustomUnit>\n<Value>#</Value></Result>\n"
            "\n<Result><Channel>Processing Time</Channel>\n<Unit>Custom</Unit>\n"
            "<CustomUnit>TimeResponse</CustomUnit>\n<Value>#</Value></Result>\n");
  // The open time is the run's two readings.
  EXPECT_NE(document_text().find("<Value>0250</Value>"), std::string::npos);
  EXPECT_EQ(channel_counter(), 2);
}

TEST_F(TransactionCheckTest, DialectsWriteTheirOwnChannels) {
  set_report_style(ReportStyle{OutputMode::Ferrask, std::nullopt});
  run("SU01", true);
  EXPECT_EQ(kvtest::replace_matches(document_text(), ": [0-9]{4,} mSec", ": # mSec"),
            "\n# (DEV) SAP Kolvameno: TranId = SU01 (Respones-Times),Start..."
            "\n> RFC-Open Time: # mSec\n> Processing Time: # mSec");
}

struct OutcomeCase {
  const char* name;
  int call_result;
  int receive_result;
  fake_rfc::Text exception;
  std::string error_text;
  bool received;
};

class OutcomeTest : public TransactionCheckTest, public ::testing::WithParamInterface<OutcomeCase> {};

TEST_P(OutcomeTest, FailureGivesItsErrorTextAndLeavesTheDocumentAlone) {
  script().call_result = GetParam().call_result;
  script().receive_result = GetParam().receive_result;
  script().exception_text = GetParam().exception;
  append_document("left by the caller");
  EXPECT_EQ(run("SU01"), GetParam().call_result ? GetParam().call_result
                                                : GetParam().receive_result);
  EXPECT_FALSE(result.ok());
  EXPECT_EQ(result.error_text, GetParam().error_text);
  EXPECT_EQ(document_text(), "left by the caller");
  EXPECT_EQ(record().receives.size(), GetParam().received ? 1u : 0u);
  EXPECT_EQ(channel_counter(), 0);
  // Both tables are deleted on every outcome, none of their lines visited.
  EXPECT_EQ(record().tables_alive, 0u);
  for (const std::string& e : record().events) EXPECT_EQ(e.rfind("ItFill", 0), std::string::npos);
}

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

struct ItemCase {
  const char* name;
  std::string item_name;
  std::string printed_label;  // empty: nothing printed
};

class ItemReportTest : public TransactionCheckTest, public ::testing::WithParamInterface<ItemCase> {
};

TEST_P(ItemReportTest, OnlyTheItemsChannelIsPrintedUnderTheSystemsName) {
  request.item = ItemReporting{GetParam().item_name, "sapdev01"};
  ::testing::internal::CaptureStdout();
  run("SU01");
  std::string printed = ::testing::internal::GetCapturedStdout();

  EXPECT_TRUE(result.ok());
  if (GetParam().printed_label.empty()) {
    // The text element stays in the document; the item run empties it before its summary.
    EXPECT_EQ(document_text(),
              "\n<Prtg>\n\n<Text>(DEV) SAP Kolvameno: TranId = SU01 (Respones-Times)</Text>\n");
    EXPECT_EQ(printed, "");
    EXPECT_FALSE(result.item_found);
    EXPECT_EQ(channel_counter(), 0);
    return;
  }
  EXPECT_TRUE(result.item_found);
  EXPECT_EQ(document_text(), "");
  EXPECT_EQ(channel_counter(), 1);
  EXPECT_EQ(kvtest::masked(printed),
            "\n<Result><Channel>sapdev01</Channel>\n<Unit>Custom</Unit>\n"
            "<CustomUnit>TimeResponse</CustomUnit>\n<Value>#</Value></Result>\n");
  if (GetParam().item_name == "RFC-Open Time") {
    EXPECT_NE(printed.find("<Value>0250</Value>"), std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Items, ItemReportTest,
    ::testing::Values(ItemCase{"RfcOpenTime", "RFC-Open Time", "sapdev01"},
                      ItemCase{"ProcessingTime", "Processing Time", "sapdev01"},
                      ItemCase{"ResponseTimeIsTheRunsToReport", "Response Time", ""},
                      ItemCase{"NameInSmallLetters", "processing time", ""}),
    [](const ::testing::TestParamInfo<ItemCase>& param) { return std::string(param.param.name); });

TEST_F(TransactionCheckTest, ItemChannelUsesTheLabelAsNameInStatisticLines) {
  set_report_style(ReportStyle{OutputMode::Dunmoric, std::nullopt});
  request.item = ItemReporting{"Processing Time", "PRD"};
  ::testing::internal::CaptureStdout();
  run("SU01");
  std::string printed = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(kvtest::replace_matches(printed, "PRD: [0-9]{4,}$", "PRD: #"),
            "\n\nMessage.PRD: PRD (mSec)\nStatistic.PRD: #");
}

// Failures of structures and tables end the process through the RFC error report.
struct FatalCase {
  const char* name;
  std::string operation;
};

class FatalTest : public TransactionCheckTest, public ::testing::WithParamInterface<FatalCase> {
 protected:
  kvtest::WorkDirectory work;
};

TEST_P(FatalTest, EndsWithTheReportNamingTheStep) {
  const std::string& op = GetParam().operation;
  if (op == "RfcInstallStructure") script().install_result = 1;
  if (op == "ItCreate BT_DATA") script().failing_creates = {"BT_DATA"};
  if (op == "ItCreate L_ERRORS") script().failing_creates = {"L_ERRORS"};
  if (op == "ItDelete BT_DATA") script().failing_deletes = {"BT_DATA"};
  if (op == "ItDelete L_ERRORS") script().failing_deletes = {"L_ERRORS"};
  std::string out = kvtest::output_of_exit([this] { run("SU01"); }, 1);
  EXPECT_EQ(out.rfind("RFC error\noperation/code  : " + op + "\nkey ", 0), 0u) << out;
  const std::string tail = "\n* Programm aborted...\n* Error at EoXput-File...\n";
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
  std::string out = kvtest::output_of_exit(
      [this] {
        install_rfc_environment();
        run("SU01");
      },
      1);
  EXPECT_EQ(out.rfind("RFC error\noperation/code  : RfcReceive\n", 0), 0u) << out;
  EXPECT_EQ(out.find("<Prtg>"), std::string::npos);
}

}  // namespace
}  // namespace kolvameno
