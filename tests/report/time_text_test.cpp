/*
 * Checks how a count of milliseconds becomes text: filled with zeros to four digits, longer
 * numbers whole, negative ones as 0000.
 */
#include "report/time_text.h"

#include <gtest/gtest.h>

#include <limits>

namespace kolvameno {
namespace {

TEST(TimeText, AtLeastFourDigitsWithLeadingZeros) {
  // The largest 32-bit value keeps its ten digits, so four is no upper limit.
  const std::pair<std::int32_t, const char*> cases[] = {
      {0, "0000"},        {7, "0007"},        {45, "0045"},       {100, "0100"},
      {999, "0999"},      {1000, "1000"},     {1009, "1009"},     {1010, "1010"},
      {12345, "12345"},   {100000, "100000"}, {-5, "0000"},
      {std::numeric_limits<std::int32_t>::max(), "2147483647"},
  };
  for (const auto& [count, text] : cases) EXPECT_EQ(format_milliseconds(count), text) << count;
}

}  // namespace
}  // namespace kolvameno
