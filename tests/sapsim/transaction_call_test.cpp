// How a simulated system lays its messages into the lines of L_ERRORS.
#include "sapsim/transaction_call.h"

#include <gtest/gtest.h>

namespace {

namespace protocol = kolvameno::protocol;

// Calls answer_call directly, without a connection, on systems parsed from short configuration
// texts, and checks the L_ERRORS table that comes back. One test fixes the exact bytes of a line
// laid out by the caller's elements. The other varies the line length and expects either both
// messages or a refusal without tables.
TEST(TransactionCall, MessagesFollowTheLineStructureTheCallerSent) {
  sapsim::ConfigError error;
  const auto config = sapsim::parse_config(
      "[system PRD]\n[transaction PRD SU01]\nsubrc = 1001\nmessage = W AB 7 v1 | v2\n", error);
  ASSERT_TRUE(config);
  protocol::Call call;
  call.function = "RFC_CALL_TRANSACTION_USING";
  // The code arrives padded with blanks and must still find the transaction configured as SU01.
  call.exporting.push_back({"TCODE", 0, "SU01                "});
  protocol::Table errors;
  errors.name = "L_ERRORS";
  errors.line_length = 24;
  // MSGNR numeric (right-aligned, zeros), MSGV2 beyond the line (left out), an element the
  // system knows nothing of (left blank).
  errors.elements = {{"MSGTYP", 0, 1, 0, 0},  {"MSGNR", 6, 3, 0, 1}, {"MSGV1", 0, 4, 0, 4},
                     {"OTHER", 0, 4, 0, 8},   {"MSGSPRA", 0, 1, 0, 12}, {"TCODE", 0, 2, 0, 13},
                     {"MSGV2", 0, 100, 0, 20}};
  call.tables.push_back(errors);
  const sapsim::CallAnswer answer = sapsim::answer_call(config->systems[0], call, "DE");
  EXPECT_EQ(answer.action, sapsim::CallAnswer::Action::Answer);
  ASSERT_EQ(answer.result.code, 0);
  ASSERT_EQ(answer.result.importing.size(), 1u);
  EXPECT_EQ(protocol::decode_int(answer.result.importing[0].bytes), 1001);
  ASSERT_EQ(answer.result.tables.size(), 1u);
  EXPECT_EQ(answer.result.tables[0].line_count, 1u);
  // By offset: W at 0, 007 at 1, v1 padded to four at 4, blanks for OTHER at 8, D at 12 and SU at
  // 13, the last two cut to their element's length. Blanks fill the line up to 24.
  EXPECT_EQ(answer.result.tables[0].lines, "W007v1      DSU         ");
}

// The caller chooses the line length of L_ERRORS; the answer never grows past a frame with
// it, and nothing of that size is ever allocated.
struct LineLengthCase {
  const char* name;
  std::uint32_t line_length;
  // Result code expected: 0 for an answer with its messages, 3 for a refusal.
  int code;
  std::uint32_t lines;
};

class AnswerSize : public ::testing::TestWithParam<LineLengthCase> {};

TEST_P(AnswerSize, StaysWithinAFrameWhateverLineLengthTheCallerChooses) {
  const LineLengthCase& c = GetParam();
  sapsim::ConfigError error;
  const auto config = sapsim::parse_config(
      "[system PRD]\n[transaction PRD SU01]\nmessage = S 00 1 a\nmessage = S 00 2 b\n", error);
  ASSERT_TRUE(config);
  protocol::Call call;
  call.function = "RFC_CALL_TRANSACTION_USING";
  call.exporting.push_back({"TCODE", 0, "SU01"});
  protocol::Table errors;
  errors.name = "L_ERRORS";
  errors.line_length = c.line_length;
  errors.elements = {{"MSGNR", 0, 3, 0, 0}};
  call.tables.push_back(errors);
  const sapsim::CallAnswer answer = sapsim::answer_call(config->systems[0], call, "E");
  EXPECT_EQ(answer.result.code, c.code);
  // A refusal carries no table, so the case must end here, before the checks below index the first
  // one.
  if (c.code == 3) {
    EXPECT_EQ(answer.result.text, "RESULT_TOO_LARGE");
    EXPECT_TRUE(answer.result.tables.empty());
    return;
  }
  ASSERT_EQ(answer.result.tables.size(), 1u);
  EXPECT_EQ(answer.result.tables[0].line_count, c.lines);
  // Widening first keeps the product from wrapping at 32 bits.
  EXPECT_EQ(answer.result.tables[0].lines.size(), std::size_t{c.line_length} * c.lines);
  // The limit applies to the whole encoded result, which is more than the lines alone.
  EXPECT_LE(protocol::encode(answer.result).size(), protocol::kMaxPayloadBytes);
}

// Two messages double the length: lines of 1 MiB make 2 MiB and pass, lines of 2 MiB make 4 MiB
// and are refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, AnswerSize,
    ::testing::Values(LineLengthCase{"AsTheSensorAsks", 625, 0, 2},
                      LineLengthCase{"TheLongestLineATableHolds", 1u << 20, 0, 2},
                      LineLengthCase{"TwoLinesPastTheFrame", 2u << 20, 3, 0},
                      LineLengthCase{"Largest", 0xFFFFFFFFu, 3, 0}),
    [](const ::testing::TestParamInfo<LineLengthCase>& param) {
      return std::string(param.param.name);
    });

}  // namespace
