#include "rfc/error_report.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>

#include "base/platform/console.h"
#include "report/report_style.h"
#include "report/result_document.h"
#include "support/process_end.h"
#include "support/work_directory.h"
#include "support/fake_rfc32.h"

namespace kolvameno {
namespace {

using fake_rfc::record;
using fake_rfc::script;

class ErrorReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake_rfc::reset();
    clear_document();
    forget_rfc_error_report();
    // The output shows where the library was called and whether the record came in zeroed.
    script().on_event = [](const std::string& event) {
      if (event == "RfcLastError") platform::print("{RfcLastError}");
      if (event.rfind("RfcClose", 0) == 0) {
        bool zeroed = !record().last_error_zeroed.empty() && record().last_error_zeroed[0];
        platform::print("{" + event + (zeroed ? " after zeroed record" : " after dirty record") +
                        "}");
      }
    };
  }
  kvtest::WorkDirectory work;
};

TEST_F(ErrorReportTest, PrintsTheLastErrorClosesEverythingAndEndsWithCodeOne) {
  script().last_key = "RFC_ERROR_COMMUNICATION";
  script().last_status = "CONNECTION BROKEN";
  script().last_message = "partner not reached (host sapdev01, service 3305)";
  script().last_internal_status = "errno 104";
  std::string out = kvtest::output_of_exit([] { report_rfc_error("RfcReceive"); }, 1);
  EXPECT_EQ(out,
            "RFC error\n"
            "operation/code  : RfcReceive\n"
            "{RfcLastError}"
            "key             : RFC_ERROR_COMMUNICATION\n"
            "status          : CONNECTION BROKEN\n"
            "message         : partner not reached (host sapdev01, service 3305)\n"
            "internal status : errno 104\n"
            "\n"
            "{RfcClose 0 after zeroed record}"
            "* Programm aborted...\n"
            "* Error at EoXput-File...\n");
}

TEST_F(ErrorReportTest, TextsTheLibraryLeavesUnfilledPrintEmpty) {
  script().last_message = "only a message";
  std::string out = kvtest::output_of_exit([] { report_rfc_error("ItCreate BT_DATA"); }, 1);
  EXPECT_EQ(out,
            "RFC error\n"
            "operation/code  : ItCreate BT_DATA\n"
            "{RfcLastError}"
            "key             : \n"
            "status          : \n"
            "message         : only a message\n"
            "internal status : \n"
            "\n"
            "{RfcClose 0 after zeroed record}"
            "* Programm aborted...\n"
            "* Error at EoXput-File...\n");
  // The end-of-output file has no name: the report creates no file.
  auto entries = std::filesystem::directory_iterator(work.path());
  EXPECT_EQ(std::distance(begin(entries), end(entries)), 1);  // the captured output alone
}

TEST_F(ErrorReportTest, EnvironmentInstallsTheReportWithoutAllocator) {
  install_rfc_environment();
  ASSERT_EQ(record().environments.size(), 1u);
  const RfcEnvironmentRecord installed = record().environments[0];
  EXPECT_EQ(installed.allocate, nullptr);
  ASSERT_NE(installed.error_handler, nullptr);

  // The library calls the handler with its own operation text.
  std::string out = kvtest::output_of_exit([&] { installed.error_handler("RfcCall"); }, 1);
  EXPECT_EQ(out.rfind("RFC error\noperation/code  : RfcCall\n{RfcLastError}key ", 0), 0u) << out;
  EXPECT_NE(out.find("\n\n{RfcClose 0 after zeroed record}* Programm aborted...\n* Error at EoXput-File...\n"), std::string::npos);
}

// The strict PRTG mode: the report on standard error, an error document on standard output.
class StrictErrorReportTest : public ErrorReportTest {
 protected:
  void SetUp() override {
    ErrorReportTest::SetUp();
    set_report_style(ReportStyle{OutputMode::ExeXml, std::nullopt, true});
    script().last_key = "RFC_ERROR_COMMUNICATION";
    script().last_status = "CONNECTION CLOSED";
    script().last_message = "closed by partner <x> & more";
    script().last_internal_status = "RfcReceive partner x:1";
  }
  void TearDown() override { set_report_style(ReportStyle{}); }
};

TEST_F(StrictErrorReportTest, TheReportBecomesAnErrorDocument) {
  std::string out = kvtest::output_of_exit([] { report_rfc_error("RfcReceive"); }, 1);
  EXPECT_EQ(out,
            "{RfcLastError}<Prtg>\n<Error>1</Error>\n<Text>RFC error - operation/code: "
            "RfcReceive, key: RFC_ERROR_COMMUNICATION, status: CONNECTION CLOSED, message: "
            "closed by partner &lt;x&gt; &amp; more, internal status: RfcReceive partner "
            "x:1</Text>\n</Prtg>\n{RfcClose 0 after zeroed record}");
}

// An item run has printed its document's head: the report's error ends that document.
TEST_F(StrictErrorReportTest, InAnItemRunTheReportEndsTheBegunDocument) {
  install_rfc_environment(true);
  std::string out = kvtest::output_of_exit([] { report_rfc_error("ItCreate BT_DATA"); }, 1);
  EXPECT_EQ(out.find("{RfcLastError}\n<Error>1</Error>\n<Text>RFC error - operation/code: "
                     "ItCreate BT_DATA, key: "),
            0u)
      << out;
  EXPECT_NE(out.find("</Text>\n</Prtg>\n{RfcClose 0"), std::string::npos) << out;
}

// A connection that breaks in an item run fails that system only: the handler reports and
// returns, and closes nothing (the run closes its own connection).
TEST_F(StrictErrorReportTest, InAnItemRunTheLibrarysHandlerReturns) {
  install_rfc_environment(true);
  const RfcEnvironmentRecord installed = record().environments.back();
  script().on_event = nullptr;
  ::testing::internal::CaptureStderr();
  ::testing::internal::CaptureStdout();
  installed.error_handler("RfcReceive");
  const std::string out = ::testing::internal::GetCapturedStdout();
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(out, "");
  EXPECT_EQ(err,
            "RFC error\n"
            "operation/code  : RfcReceive\n"
            "key             : RFC_ERROR_COMMUNICATION\n"
            "status          : CONNECTION CLOSED\n"
            "message         : closed by partner <x> & more\n"
            "internal status : RfcReceive partner x:1\n"
            "\n");
  EXPECT_TRUE(record().closes.empty());
  // Outside an item run it ends the process, as ever.
  install_rfc_environment(false);
  const std::string single =
      kvtest::output_of_exit([] { record().environments.back().error_handler("RfcCall"); }, 1);
  EXPECT_EQ(single.rfind("<Prtg>\n<Error>1</Error>\n<Text>RFC error - operation/code: RfcCall", 0),
            0u)
      << single;
}

TEST_F(ErrorReportTest, DocumentPrintedBeforeTheReportStaysWithoutResultDocument) {
  // Whatever the result document holds, the report prints none of it.
  std::string out = kvtest::output_of_exit(
      [] {
        platform::print("* earlier line\n");
        report_rfc_error(nullptr);
      },
      1);
  EXPECT_EQ(out.rfind("* earlier line\nRFC error\noperation/code  : \n", 0), 0u) << out;
  EXPECT_EQ(out.find("<Prtg>"), std::string::npos);
}

}  // namespace
}  // namespace kolvameno
