#include "run/system_check.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "base/platform/files.h"
#include "run/run_state.h"
#include "support/captured_report.h"
#include "support/counted_listings.h"
#include "support/fake_rfc32.h"
#include "support/fresh_check.h"
#include "support/full_profile.h"
#include "support/recorded_times.h"
#include "support/run_parameters.h"
#include "support/work_directory.h"

namespace kolvameno {
namespace {

using fake_rfc::record;
using fake_rfc::script;

using kvtest::full_profile;

class SystemCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kvtest::fresh_check();
    reset_run_state();
  }
  void TearDown() override { reset_rfc_error_report(); }

  // Checks a copy of `profile`: the check wipes the password of the profile it is given.
  SystemResult check(SystemProfile profile, const SystemSteps& steps = {}) {
    return check_system(profile, steps, captured.report, structures, times);
  }

  kvtest::WorkDirectory work;
  kvtest::CapturedReport captured;
  CallStructures structures;
  kvtest::RecordedTimes times;
};

struct OverrideCase {
  const char* name;
  std::string parameters;
  fake_rfc::Text hostname;
  int sysnr;
};

class OverrideTest : public SystemCheckTest, public ::testing::WithParamInterface<OverrideCase> {};

TEST_P(OverrideTest, HostAndNumberComeFromTheParameterText) {
  kvtest::set_parameters(GetParam().parameters);
  const SystemProfile profile = full_profile();
  check(profile);
  ASSERT_EQ(record().opens.size(), 1u);
  EXPECT_EQ(record().opens[0].hostname, GetParam().hostname);
  EXPECT_EQ(record().opens[0].sysnr, GetParam().sysnr);
  // The profile itself keeps its values.
  EXPECT_EQ(profile.hostname, "sapdev01");
  EXPECT_EQ(profile.sysnr, "05");
}

INSTANTIATE_TEST_SUITE_P(
    Parameters, OverrideTest,
    ::testing::Values(OverrideCase{"None", "TRANID=SU01", "sapdev01", 5},
                      OverrideCase{"HostAndNumber", "TRANID=SU01,HOST=SapQas02,NO=07", "SapQas02",
                                   7},
                      OverrideCase{"InSmallLetters", "tranid=su01,host=Other,no=3 x", "Other", 3},
                      OverrideCase{"EmptyHost", "TRANID=SU01,HOST=", std::nullopt, 5},
                      OverrideCase{"EmptyNumber", "TRANID=SU01,NO=", "sapdev01", 0},
                      OverrideCase{"BothEmpty", "TRANID=SU01,HOST=,NO= ", std::nullopt, 0},
                      OverrideCase{"NumberBeforeHost", "TRANID=SU01,NO=12 ,HOST=h1 rest", "h1", 12},
                      // Without the leading comma the words are not the override keywords.
                      OverrideCase{"WithoutLeadingComma", "HOST=elsewhere NO=9", "sapdev01", 5}),
    [](const ::testing::TestParamInfo<OverrideCase>& param) {
      return std::string(param.param.name);
    });

// Nothing after the open needs the password: the profile's is wiped once the open returns,
// before the transaction is called, and the open had it whole.
TEST_F(SystemCheckTest, TheProfilesPasswordIsWipedOnceTheOpenReturns) {
  kvtest::set_parameters("TRANID=SU01");
  SystemProfile profile = full_profile();
  std::string password_at_call = "(no call)";
  script().on_event = [&profile, &password_at_call](const std::string& event) {
    if (event == "RfcCall") password_at_call = profile.password;
  };
  EXPECT_TRUE(check_system(profile, {}, captured.report, structures, times).ok());
  ASSERT_EQ(record().opens.size(), 1u);
  EXPECT_EQ(record().opens[0].password, "secret    ");
  EXPECT_EQ(password_at_call, "");
  EXPECT_EQ(profile.password, "");
  EXPECT_EQ(profile.destination, "DEV");  // what the run still shows is kept
}

// The per-destination file, missing under its exact name, is looked for in the working
// directory's names: that listing is taken before the clock of the open starts (the
// library's environment is installed right after it), so that a crowded working directory
// does not lengthen the measured logon.
TEST_F(SystemCheckTest, WorkingDirectoryIsListedBeforeTheClockOfTheOpen) {
  kvtest::set_parameters("TRANID=SU01");
  testing::CountedListings listings;
  int listed_at_environment = -1;
  script().on_event = [&listings, &listed_at_environment](const std::string& event) {
    if (event == "RfcEnvironment") listed_at_environment = listings.of(".");
  };
  check(full_profile());
  if (platform::maps_windows_paths()) {
    EXPECT_EQ(listed_at_environment, 1);
    EXPECT_EQ(listings.of("."), 1);
  }
  ASSERT_EQ(record().opens.size(), 1u);
}

TEST_F(SystemCheckTest, StepsInTheirOrderAndTheCloseWhateverTheOutcome) {
  kvtest::set_parameters("TRANID=su01,START");
  script().receive_result = RFC_EXCEPTION;
  script().on_event = [this](const std::string& event) {
    if (event == "RfcOpen") {
      EXPECT_EQ(captured.report.document_text(), "");  // emptied before the open
    }
  };
  captured.report.append_document("left over");
  SystemSteps steps;
  bool printed_before_open = false;
  steps.before_open = [&printed_before_open] {
    printed_before_open = record().opens.empty() && record().environments.size() == 1;
  };
  const SystemResult result = check(full_profile(), steps);
  EXPECT_TRUE(printed_before_open);
  EXPECT_TRUE(result.opened);
  ASSERT_TRUE(result.check);
  EXPECT_EQ(result.check->outcome, RFC_EXCEPTION);
  EXPECT_FALSE(result.ok());
  EXPECT_LE(result.start_clock, result.call_clock);
  ASSERT_EQ(record().calls.size(), 1u);
  EXPECT_EQ(record().calls[0].exporting[0].value, "Y");
  EXPECT_EQ(record().calls[0].exporting[1].value, "SU01                ");
  EXPECT_EQ(record().closes, (std::vector<RfcHandle>{7}));
  EXPECT_TRUE(times.events.empty());  // a failed check gives no times
}

TEST_F(SystemCheckTest, NoCheckWithoutAConnectionOrWhenNotAllowed) {
  script().open_result = 0;
  SystemResult result = check(full_profile());
  EXPECT_FALSE(result.opened);
  EXPECT_FALSE(result.check);
  EXPECT_TRUE(record().closes.empty());

  fake_rfc::reset();
  SystemSteps steps;
  steps.check_allowed = false;
  result = check(full_profile(), steps);
  EXPECT_TRUE(result.opened);
  EXPECT_FALSE(result.check);
  EXPECT_TRUE(record().calls.empty());
  EXPECT_EQ(record().closes, (std::vector<RfcHandle>{7}));
  EXPECT_TRUE(times.events.empty());
}

// The check's times go to the run's report, and the structures it installed stay with the
// run for its next system.
TEST_F(SystemCheckTest, TheCheckReportsToTheRunsTimesWithTheRunsStructures) {
  kvtest::set_parameters("TRANID=SU01,START");
  EXPECT_TRUE(check(full_profile()).ok());
  EXPECT_TRUE(check(full_profile()).ok());
  EXPECT_EQ(times.events,
            (std::vector<std::string>{"call SU01 start", "RFC-Open Time", "Processing Time",
                                      "call SU01 start", "RFC-Open Time", "Processing Time"}));
  EXPECT_EQ(record().installs.size(), 2u);
  EXPECT_NE(structures.bdcdata, 0u);
}

// Every system installs the error handler for its run: the item run's lets a strict run go
// on past a broken connection, the single run's ends the process.
TEST_F(SystemCheckTest, TheItemRunsHandlerLetsAStrictRunGoOn) {
  kvtest::CapturedReport strict(ReportStyle{OutputMode::ExeXml, std::nullopt, true});
  kvtest::set_parameters("TRANID=SU01");
  script().receive_breaks_with = "RfcReceive";
  script().receive_result = RFC_FAILURE;
  SystemSteps steps;
  steps.item_run = true;
  SystemProfile profile = full_profile();
  const SystemResult result = check_system(profile, steps, strict.report, structures, times);
  EXPECT_FALSE(result.ok());
  EXPECT_EQ(strict.output.err.rfind("RFC error\noperation/code  : RfcReceive\n", 0), 0u)
      << strict.output.err;
  EXPECT_EQ(record().closes, (std::vector<RfcHandle>{7}));
}

// The close time is read after the close, the response time once the close time is given.
TEST_F(SystemCheckTest, TheClosingTimesInTheirOrder) {
  kvtest::set_parameters("TRANID=SU01");
  const SystemResult result = check(full_profile());
  times = kvtest::RecordedTimes{};
  times.on_time = [](Measurement measurement) {
    if (measurement == Measurement::RfcClose) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  };
  add_closing_times(result, times);
  EXPECT_EQ(times.events, (std::vector<std::string>{"RFC-Close Time", "Response Time"}));
  ASSERT_EQ(times.times.size(), 2u);
  EXPECT_GE(times.times[0], 0);
  EXPECT_GE(times.times[1], times.times[0] + 20);
}

}  // namespace
}  // namespace kolvameno
