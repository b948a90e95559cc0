/*
 * Tests how values are picked out of the typed parameter text: transaction code, start option,
 * overrides, channel number, marks and first word. Each test types a text with
 * kvtest::set_parameters and hands run_state() to the function under test. That state is shared by
 * the whole program, so the fixture resets it around each test. Where a test moves the end of the
 * raw text, it fixes which characters stay readable by position.
 */
#include "run/keywords.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "run/run_state.h"
#include "support/run_parameters.h"

namespace kolvameno {
namespace {

class Keywords : public ::testing::Test {
 protected:
  void SetUp() override { reset_run_state(); }
  void TearDown() override { reset_run_state(); }
};

TEST_F(Keywords, TransactionCodeIsCutAndCapitalised) {
  struct Case {
    const char* parameters;
    const char* code;
  };
  const Case cases[] = {
      {"TRANID=SU01", "SU01"},
      {"tranid=su01", "SU01"},
      {"TRANID=Su01,START", "SU01"},
      {"x TRANID=sm50 y", "SM50"},
      {"no keyword", ""},
      {"TRANID=", ""},
      // A blank or comma as first character stays in the value.
      {"TRANID= su01 x", " SU01"},
      {"TRANID=,a,b", ",A"},
      {"TRANID=/n/abc/d_e1", "/N/ABC/D_E1"},
      {"TRANID=abcdefghijklmnopqrstuvwxy", "ABCDEFGHIJKLMNOPQRSTUVWXY"},
      // The first keyword counts.
      {"TRANID=A TRANID=B", "A"},
  };
  for (const Case& c : cases) {
    kvtest::set_parameters(c.parameters);
    EXPECT_EQ(transaction_code(run_state()), c.code) << c.parameters;
  }
}

TEST_F(Keywords, TransactionCodeEndsAtAnEndSetInTheTypedText) {
  kvtest::set_parameters("TRANID=SU01#ABC");
  // Position 11 is the '#': the keyword fills 0 to 6 and the code 7 to 10, so the code lies wholly
  // before the end.
  run_state().raw_parameters.set_end(11);
  EXPECT_EQ(transaction_code(run_state()), "SU01");
  // An end before the keyword leaves the characters behind it readable by position.
  kvtest::set_parameters("#TRANID=SU01");
  run_state().raw_parameters.set_end(0);
  EXPECT_EQ(transaction_code(run_state()), "SU01");
}

TEST_F(Keywords, StartOptionInAnyCase) {
  kvtest::set_parameters("TRANID=SU01,start");
  EXPECT_TRUE(has_start_option(run_state()));
  kvtest::set_parameters("TRANID=SU01 START");
  // A blank in front of START is not enough; the option needs its comma.
  EXPECT_FALSE(has_start_option(run_state()));
}

TEST_F(Keywords, OverrideValueKeepsItsCaseAndStopsAtCommaOrBlank) {
  kvtest::set_parameters("x,Host=MyHost,rest");
  EXPECT_EQ(connection_override(run_state(), kHostOverride), "MyHost");
  EXPECT_EQ(connection_override(run_state(), kNumberOverride), std::nullopt);
  // The blank right after '=' ends the value at once. The result is an empty string, which callers
  // must tell apart from the nullopt of a keyword that is not there. A transaction code, by
  // contrast, keeps such a blank.
  kvtest::set_parameters("x,NO= 12");
  EXPECT_EQ(connection_override(run_state(), kNumberOverride), "");
}

TEST_F(Keywords, SelectedChannelByNumber) {
  struct Case {
    const char* typed;
    std::optional<int> selected;
  };
  // Only a missing keyword gives nullopt. A value without digits gives 0, and 0 or -1 come back as
  // typed, so the range is left for the caller to check.
  const Case cases[] = {
      {"TRANID=SU01 CH=2", 2},
      {"TRANID=SU01 ch=1", 1},
      {"CH=4,MORE", 4},
      {"CH=3,x", 3},
      {"CH= 2", 2},
      {"CH=+3", 3},
      {"CH=4444", 444},  // three characters at most
      {"CH=", 0},
      {"CH=0", 0},
      {"CH=-1", -1},
      {"CH=X", 0},
      {"TRANID=SU01", std::nullopt},
  };
  for (const Case& c : cases) {
    kvtest::set_parameters(c.typed);
    EXPECT_EQ(selected_channel(run_state()), c.selected) << c.typed;
  }
}

TEST_F(Keywords, ChannelNumberIsReadBehindAnEndOfTheTypedText) {
  // A run may end the typed text early (at " @", say); the digits behind the end are still
  // in the buffer at their positions.
  kvtest::set_parameters("X @CH=2");
  // The end falls on the blank before '@', while the digit stands at position 6.
  run_state().raw_parameters.set_end(1);
  EXPECT_EQ(selected_channel(run_state()), 2);
}

// The run's report style: output mode and strict mode are the settings', the channel the
// parameter text's.
TEST_F(Keywords, ReportStyleOfTheSettingsAndTheParameterText) {
  Settings settings;
  settings.output_mode = OutputMode::Ferrask;
  settings.strict = true;
  kvtest::set_parameters("TRANID=SU01 ch=3");
  const ReportStyle style = report_style_of(run_state(), settings);
  EXPECT_EQ(style.output_mode, OutputMode::Ferrask);
  EXPECT_TRUE(style.strict);
  EXPECT_EQ(style.selected_channel, 3);
  kvtest::set_parameters("TRANID=SU01");
  // With no CH= in the new text, the channel 3 of the text before must not linger.
  EXPECT_EQ(report_style_of(run_state(), Settings{}).selected_channel, std::nullopt);
  EXPECT_FALSE(report_style_of(run_state(), Settings{}).strict);
}

TEST_F(Keywords, MarksAndTheFirstWord) {
  kvtest::set_parameters("Store TRANID=SU01 @");
  EXPECT_TRUE(has_echo_mark(run_state()));
  EXPECT_TRUE(has_trial_mark(run_state()));
  // The first word comes back in capitals, however it was typed.
  EXPECT_EQ(first_word(run_state()), "STORE");
  // '$' asks for the echo alone, whereas '@' above sets both echo and trial.
  kvtest::set_parameters("TRANID=SU01 $");
  EXPECT_TRUE(has_echo_mark(run_state()));
  EXPECT_FALSE(has_trial_mark(run_state()));
  kvtest::set_parameters("");
  EXPECT_FALSE(has_echo_mark(run_state()));
  EXPECT_EQ(first_word(run_state()), "");
}

}  // namespace
}  // namespace kolvameno
