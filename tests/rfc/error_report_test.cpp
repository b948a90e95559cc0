#include "rfc/error_report.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>

#include "base/platform/console.h"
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
    // The child shows where the library was called and whether the record came in zeroed.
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
