/*
 * Checks the time of day for its form and ranges, and the millisecond count for its advance across
 * a real sleep.
 */
#include "base/platform/clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace kolvameno::platform {
namespace {

TEST(Clock, TimeOfDayIsEightCharactersOnTheTwentyFourHourClock) {
  const std::string text = time_of_day();
  // Fatal, since substr() below throws when the text ends before its start.
  ASSERT_EQ(text.size(), 8u) << text;
  EXPECT_EQ(text[2], ':');
  EXPECT_EQ(text[5], ':');
  const int hours = std::stoi(text.substr(0, 2));
  const int minutes = std::stoi(text.substr(3, 2));
  const int seconds = std::stoi(text.substr(6, 2));
  EXPECT_TRUE(hours >= 0 && hours < 24) << text;
  EXPECT_TRUE(minutes >= 0 && minutes < 60) << text;
  // 60 passes too, for a leap second.
  EXPECT_TRUE(seconds >= 0 && seconds <= 60) << text;
}

TEST(Clock, ElapsedMillisecondsCountFromTheProcessStart) {
  const std::int32_t first = elapsed_ms();
  EXPECT_GE(first, 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  const std::int32_t second = elapsed_ms();
  // 5 ms less than the sleep, for rounding; with no upper bound, a late wake-up still passes.
  EXPECT_GE(second - first, 25);
}

}  // namespace
}  // namespace kolvameno::platform
