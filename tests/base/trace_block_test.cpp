/*
 * Checks that a trace block has exactly four lines, the message last, whatever the texts given to
 * it contain. Each test splits the block with lines_of, which records a failure if the block lacks
 * its final line end, and compares whole lines.
 */
#include "base/trace_block.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kolvameno {
namespace {

std::vector<std::string> lines_of(const std::string& block) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < block.size()) {
    const std::size_t end = block.find('\n', at);
    if (end == std::string::npos) {
      ADD_FAILURE() << "the block does not end in a line end";
      break;
    }
    lines.push_back(block.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

TEST(TraceBlock, ItsLastLineIsTheMessageAndNoLineReaches99Characters) {
  const std::string block = trace_block("20261218 091500 pid 1", "RfcOpen partner x:1",
                                        "RFC_ERROR_COMMUNICATION", std::string(200, 'm'));
  const std::vector<std::string> lines = lines_of(block);
  ASSERT_EQ(lines.size(), 4u);
  for (const std::string& line : lines) EXPECT_LT(line.size(), 99u) << line;
  EXPECT_EQ(lines[0], "**** ERROR file opened at 20261218 091500 pid 1");
  EXPECT_EQ(lines[1], "ERROR       RfcOpen partner x:1");
  EXPECT_EQ(lines[2], "       key: RFC_ERROR_COMMUNICATION");
  // The line is cut to 98 characters: 15 for the prefix, 80 of the 200 m's and 3 for the dots.
  EXPECT_EQ(lines[3], "       ======> " + std::string(98 - 15 - 3, 'm') + "...");
}

TEST(TraceBlock, NoTextStartsALineOfItsOwn) {
  const std::vector<std::string> lines =
      lines_of(trace_block("s", "w\r\n", "k", "text\n**** ERROR \nERROR       forged"));
  ASSERT_EQ(lines.size(), 4u);
  // The CR and the LF each become one blank, hence two after the w.
  EXPECT_EQ(lines[1], "ERROR       w  ");
  EXPECT_EQ(lines[3], "       ======> text **** ERROR  ERROR       forged");
}

}  // namespace
}  // namespace kolvameno
