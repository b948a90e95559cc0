#include "rfc/error_report.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <memory>

#include "support/captured_report.h"
#include "support/fake_rfc32.h"
#include "support/fresh_check.h"
#include "support/process_end.h"
#include "support/work_directory.h"

namespace kolvameno {
namespace {

using fake_rfc::record;
using fake_rfc::script;

class ErrorReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kvtest::fresh_check();
    make_report(ReportStyle{});
  }
  void TearDown() override { reset_rfc_error_report(); }

  // The report the test reports to; the output shows where the library was called and
  // whether the record came in zeroed.
  void make_report(const ReportStyle& style) {
    captured_ = std::make_unique<kvtest::CapturedReport>(style);
    std::string& out = captured_->output.out;
    script().on_event = [&out](const std::string& event) {
      if (event == "RfcLastError") out += "{RfcLastError}";
      if (event.rfind("RfcClose", 0) == 0) {
        bool zeroed = !record().last_error_zeroed.empty() && record().last_error_zeroed[0];
        out += "{" + event + (zeroed ? " after zeroed record" : " after dirty record") + "}";
      }
    };
  }
  Report& report() { return captured_->report; }
  const std::string& out() const { return captured_->output.out; }
  const std::string& err() const { return captured_->output.err; }

  kvtest::WorkDirectory work;
  std::unique_ptr<kvtest::CapturedReport> captured_;
};

TEST_F(ErrorReportTest, PrintsTheLastErrorClosesEverythingAndEndsWithCodeOne) {
  script().last_key = "RFC_ERROR_COMMUNICATION";
  script().last_status = "CONNECTION BROKEN";
  script().last_message = "partner not reached (host sapdev01, service 3305)";
  script().last_internal_status = "errno 104";
  kvtest::expect_process_end([this] { report_rfc_error(report(), "RfcReceive"); }, 1);
  EXPECT_EQ(out(),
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
  EXPECT_EQ(err(), "");
}

TEST_F(ErrorReportTest, TextsTheLibraryLeavesUnfilledPrintEmpty) {
  script().last_message = "only a message";
  kvtest::expect_process_end([this] { report_rfc_error(report(), "ItCreate BT_DATA"); }, 1);
  EXPECT_EQ(out(),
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
  EXPECT_EQ(std::distance(begin(entries), end(entries)), 0);
}

TEST_F(ErrorReportTest, EnvironmentInstallsTheReportWithoutAllocator) {
  install_rfc_environment(report(), false);
  ASSERT_EQ(record().environments.size(), 1u);
  const RfcEnvironmentRecord installed = record().environments[0];
  EXPECT_EQ(installed.allocate, nullptr);
  ASSERT_NE(installed.error_handler, nullptr);

  // The library calls the handler with its own operation text; it reports to the run's report.
  kvtest::expect_process_end([&] { installed.error_handler("RfcCall"); }, 1);
  EXPECT_EQ(out().rfind("RFC error\noperation/code  : RfcCall\n{RfcLastError}key ", 0), 0u)
      << out();
  EXPECT_NE(out().find("\n\n{RfcClose 0 after zeroed record}* Programm aborted...\n* Error at "
                       "EoXput-File...\n"),
            std::string::npos);
}

// The report is made once per process: a second one (the close landing in the handler
// again) only ends.
TEST_F(ErrorReportTest, AReportMadeWhileReportingOnlyEnds) {
  install_rfc_environment(report(), false);
  const RfcEnvironmentRecord installed = record().environments[0];
  script().on_event = [&installed](const std::string& event) {
    if (event.rfind("RfcClose", 0) == 0) installed.error_handler("RfcClose");
  };
  kvtest::expect_process_end([this] { report_rfc_error(report(), "RfcReceive"); }, 1);
  EXPECT_EQ(out(),
            "RFC error\n"
            "operation/code  : RfcReceive\n"
            "key             : \n"
            "status          : \n"
            "message         : \n"
            "internal status : \n"
            "\n"
            "* Programm aborted...\n"
            "* Error at EoXput-File...\n");
}

// The strict PRTG mode: the report on standard error, an error document on standard output.
class StrictErrorReportTest : public ErrorReportTest {
 protected:
  void SetUp() override {
    ErrorReportTest::SetUp();
    make_report(ReportStyle{OutputMode::ExeXml, std::nullopt, true});
    script().last_key = "RFC_ERROR_COMMUNICATION";
    script().last_status = "CONNECTION CLOSED";
    script().last_message = "closed by partner <x> & more";
    script().last_internal_status = "RfcReceive partner x:1";
  }

  static constexpr const char* kReportLines =
      "RFC error\n"
      "operation/code  : RfcReceive\n"
      "key             : RFC_ERROR_COMMUNICATION\n"
      "status          : CONNECTION CLOSED\n"
      "message         : closed by partner <x> & more\n"
      "internal status : RfcReceive partner x:1\n"
      "\n";
};

TEST_F(StrictErrorReportTest, TheReportBecomesAnErrorDocument) {
  kvtest::expect_process_end([this] { report_rfc_error(report(), "RfcReceive"); }, 1);
  EXPECT_EQ(out(),
            "{RfcLastError}<Prtg>\n<Error>1</Error>\n<Text>RFC error - operation/code: "
            "RfcReceive, key: RFC_ERROR_COMMUNICATION, status: CONNECTION CLOSED, message: "
            "closed by partner &lt;x&gt; &amp; more, internal status: RfcReceive partner "
            "x:1</Text>\n</Prtg>\n{RfcClose 0 after zeroed record}");
  EXPECT_EQ(err(), std::string(kReportLines) +
                       "* Programm aborted...\n* Error at EoXput-File...\n");
}

// An item run has printed its document's head: the report's error ends that document.
TEST_F(StrictErrorReportTest, InAnItemRunTheReportEndsTheBegunDocument) {
  install_rfc_environment(report(), true);
  kvtest::expect_process_end([this] { report_rfc_error(report(), "ItCreate BT_DATA"); }, 1);
  EXPECT_EQ(out().find("{RfcLastError}\n<Error>1</Error>\n<Text>RFC error - operation/code: "
                       "ItCreate BT_DATA, key: "),
            0u)
      << out();
  EXPECT_NE(out().find("</Text>\n</Prtg>\n{RfcClose 0"), std::string::npos) << out();
}

// A connection that breaks in an item run fails that system only: the handler reports and
// returns, and closes nothing (the run closes its own connection).
TEST_F(StrictErrorReportTest, InAnItemRunTheLibrarysHandlerReturns) {
  install_rfc_environment(report(), true);
  const RfcEnvironmentRecord installed = record().environments.back();
  script().on_event = nullptr;
  installed.error_handler("RfcReceive");
  EXPECT_EQ(out(), "");
  EXPECT_EQ(err(), kReportLines);
  EXPECT_TRUE(record().closes.empty());
  // Outside an item run it ends the process, as ever.
  install_rfc_environment(report(), false);
  kvtest::expect_process_end([] { record().environments.back().error_handler("RfcCall"); }, 1);
  EXPECT_EQ(out().rfind("<Prtg>\n<Error>1</Error>\n<Text>RFC error - operation/code: RfcCall", 0),
            0u)
      << out();
}

TEST_F(ErrorReportTest, DocumentPrintedBeforeTheReportStaysWithoutResultDocument) {
  // Whatever the result document holds, the report prints none of it.
  report().append_document("<Prtg> begun");
  kvtest::expect_process_end(
      [this] {
        report().print_console("* earlier line\n");
        report_rfc_error(report(), nullptr);
      },
      1);
  EXPECT_EQ(out().rfind("* earlier line\nRFC error\noperation/code  : \n", 0), 0u) << out();
  EXPECT_EQ(out().find("<Prtg>"), std::string::npos);
}

}  // namespace
}  // namespace kolvameno
