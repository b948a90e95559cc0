// How a simulated system lays its messages into the lines of L_ERRORS.
#include "sapsim/transaction_call.h"

#include <gtest/gtest.h>

namespace {

namespace protocol = kolvameno::protocol;

TEST(TransactionCall, MessagesFollowTheLineStructureTheCallerSent) {
  sapsim::ConfigError error;
  const auto config = sapsim::parse_config(
      "[system PRD]\n[transaction PRD SU01]\nsubrc = 1001\nmessage = W AB 7 v1 | v2\n", error);
  ASSERT_TRUE(config);
  protocol::Call call;
  call.function = "RFC_CALL_TRANSACTION_USING";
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
  EXPECT_EQ(answer.result.tables[0].lines, "W007v1      DSU         ");
}

}  // namespace
