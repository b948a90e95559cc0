// Steps of the SDK bounded by a deadline: a job that ends in time, one left at its deadline,
// one that throws, and one that cannot be carried out, which is never run without a bound
// instead.
#include "rfclib/nwrfc/bounded_call.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>

#include "support/refused_threads.h"

namespace rfc32::nwrfc {
namespace {

TEST(BoundedCall, AJobThatEndsInTimeRunsOnTheLibrarysThread) {
  std::thread::id ran_on;
  const Bounded run =
      run_bounded([&ran_on] { ran_on = std::this_thread::get_id(); }, deadline_in(5000));
  EXPECT_EQ(run.outcome, Bounded::InTime);
  EXPECT_EQ(run.failure, "");
  EXPECT_NE(ran_on, std::thread::id{});
  EXPECT_NE(ran_on, std::this_thread::get_id());
}

TEST(BoundedCall, AJobPastItsDeadlineIsLeftAndTheNextGetsANewThread) {
  auto release = std::make_shared<std::atomic<bool>>(false);
  const auto start = Clock::now();
  const Bounded left = run_bounded(
      [release] {
        while (!release->load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      },
      deadline_in(100));
  const auto took = Clock::now() - start;
  EXPECT_EQ(left.outcome, Bounded::Left);
  EXPECT_GE(took, std::chrono::milliseconds(100));
  EXPECT_LT(took, std::chrono::milliseconds(1100));
  bool ran = false;
  EXPECT_EQ(run_bounded([&ran] { ran = true; }, deadline_in(5000)).outcome, Bounded::InTime);
  EXPECT_TRUE(ran);
  release->store(true);
}

// A job that throws ends as a failure in the words of what it threw, never as the outcome it
// had not yet found; the thread goes on to serve the next job.
TEST(BoundedCall, AJobThatThrowsFailsWithWhatItThrew) {
  struct Case {
    const char* name;
    std::function<void()> thrower;
    const char* failure;
  };
  const Case cases[] = {
      {"OutOfMemory", [] { throw std::bad_alloc(); }, "out of memory"},
      {"Exception", [] { throw std::length_error("a line longer than its table's"); },
       "a line longer than its table's"},
      {"Other", [] { throw 42; }, "an exception of unknown kind"},
  };
  for (const Case& c : cases) {
    bool done = false;
    const Bounded run = run_bounded(
        [&c, &done] {
          c.thrower();
          done = true;
        },
        deadline_in(5000));
    EXPECT_EQ(run.outcome, Bounded::Failed) << c.name;
    EXPECT_EQ(run.failure, c.failure) << c.name;
    EXPECT_FALSE(done) << c.name;
    bool ran = false;
    EXPECT_EQ(run_bounded([&ran] { ran = true; }, deadline_in(5000)).outcome, Bounded::InTime)
        << c.name;
    EXPECT_TRUE(ran) << c.name;
  }
}

#ifndef _WIN32
// Leaves the library's thread with a job that ends only when the test does, so that the next
// job needs a new thread.
void leave_the_librarys_thread() {
  auto release = std::make_shared<std::atomic<bool>>(false);
  ASSERT_EQ(run_bounded(
                [release] {
                  while (!release->load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
                },
                deadline_in(50))
                .outcome,
            Bounded::Left);
  release->store(true);
}

// When no thread can be had, the job fails at once and is not run, where on the caller's
// thread it would be waited for without a bound; a thread had again serves the next job.
TEST(BoundedCall, AJobWithoutAThreadFailsAtOnceAndIsNotRun) {
  leave_the_librarys_thread();
  {
    kolvameno::testing::RefusedThreads refused;
    bool ran = false;
    const auto start = Clock::now();
    const Bounded run = run_bounded([&ran] { ran = true; }, deadline_in(5000));
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(1000));
    EXPECT_EQ(run.outcome, Bounded::Failed);
    EXPECT_EQ(run.failure, "no thread for the SDK's call");
    EXPECT_FALSE(ran);
  }
  bool ran = false;
  EXPECT_EQ(run_bounded([&ran] { ran = true; }, deadline_in(5000)).outcome, Bounded::InTime);
  EXPECT_TRUE(ran);
}
#endif

}  // namespace
}  // namespace rfc32::nwrfc
