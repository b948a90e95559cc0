// The places of a server's connections: a newcomer gets a free place, or that of the
// connection which has waited longest for its client past the idle time, never that of one
// at work or one whose client is in the midst of its exchange.
#include "sapsim/connection_table.h"

#include <chrono>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

using sapsim::ConnectionTable;
using std::chrono::milliseconds;
using Clock = ConnectionTable::Clock;

constexpr milliseconds kIdleTime{1000};

// What each served connection does when the newcomer arrives.
enum class Doing { Working, IdleJustNow, IdleLong, IdleLonger };

struct PlaceCase {
  const char* name;
  std::vector<Doing> served;  // in the table, holding every place
  bool newcomer_gets_in;
  int closed;  // index into `served` of the connection closed for it; -1 none
};

class Places : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(Places, GoToTheLongestIdleConnectionOrToNobody) {
  const PlaceCase& c = GetParam();
  ConnectionTable table(c.served.size(), kIdleTime);
  std::vector<ConnectionTable::Entry*> entries;
  for (std::size_t i = 0; i < c.served.size(); ++i) {
    ASSERT_TRUE(table.take_place(Clock::now()));
    entries.push_back(&table.enter());
  }
  // The waits begin in the order of their lengths, 20 ms apart; the newcomer arrives the
  // idle time after the wait of IdleLong began: IdleLong and IdleLonger have waited long
  // enough by then, IdleJustNow 20 ms too little.
  const auto mark = [&](Doing doing) {
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (c.served[i] != doing) continue;
      if (doing == Doing::Working) entries[i]->working();
      else entries[i]->waiting_for_client();
    }
  };
  mark(Doing::Working);
  mark(Doing::IdleLonger);
  std::this_thread::sleep_for(milliseconds(20));
  mark(Doing::IdleLong);
  const Clock::time_point arrival = Clock::now() + kIdleTime;
  std::this_thread::sleep_for(milliseconds(20));
  mark(Doing::IdleJustNow);

  EXPECT_EQ(table.take_place(arrival), c.newcomer_gets_in);
  for (std::size_t i = 0; i < entries.size(); ++i)
    EXPECT_EQ(entries[i]->closed_for_another(), static_cast<int>(i) == c.closed) << "entry " << i;
  EXPECT_EQ(table.open_connections(), c.served.size() + (c.newcomer_gets_in ? 1 : 0));
  for (ConnectionTable::Entry* entry : entries) table.leave(*entry);
  EXPECT_EQ(table.open_connections(), c.newcomer_gets_in ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Places,
    ::testing::Values(
        PlaceCase{"AllAtWork", {Doing::Working, Doing::Working}, false, -1},
        PlaceCase{"IdleOnlyJustNow", {Doing::Working, Doing::IdleJustNow}, false, -1},
        PlaceCase{"OneIdleLong", {Doing::Working, Doing::IdleLong, Doing::IdleJustNow}, true, 1},
        PlaceCase{"TheLongestIdleOfTwo", {Doing::IdleLong, Doing::Working, Doing::IdleLonger},
                  true, 2}),
    [](const ::testing::TestParamInfo<PlaceCase>& param) { return std::string(param.param.name); });

TEST(ConnectionTable, AConnectionClosedForAnotherIsNotClosedAgainAndItsPlaceIsTheNewcomers) {
  ConnectionTable table(1, kIdleTime);
  ASSERT_TRUE(table.take_place(Clock::now()));
  ConnectionTable::Entry& entry = table.enter();
  const Clock::time_point later = Clock::now() + 2 * kIdleTime;
  ASSERT_TRUE(table.take_place(later));  // the second takes the first one's place
  EXPECT_TRUE(entry.closed_for_another());
  EXPECT_FALSE(table.take_place(later));  // a third finds none: the first is closing already
  EXPECT_EQ(table.open_connections(), 2u);
  table.leave(entry);
  EXPECT_EQ(table.open_connections(), 1u);
  EXPECT_FALSE(table.take_place(later));  // the second holds the one place
  table.give_back_place();
  EXPECT_TRUE(table.take_place(later));
}

}  // namespace
