/*
 * Turns the end of a process into an exception carrying the exit code, which expect_process_end()
 * catches and compares. A statement that returns normally leaves no code and fails the test.
 */
#include "support/process_end.h"

#include <gtest/gtest.h>

#include <optional>

#include "base/platform/console.h"

namespace kvtest {

namespace {

struct ProcessEnded {
  int exit_code;
};

void throw_process_ended(int exit_code) { throw ProcessEnded{exit_code}; }

}  // namespace

void expect_process_end(const std::function<void()>& statement, int exit_code) {
  // A destructor removes the replacement on every way out, also when the statement throws some
  // other exception.
  struct Restore {
    ~Restore() { kolvameno::platform::set_process_ending(nullptr); }
  } restore;
  kolvameno::platform::set_process_ending(&throw_process_ended);
  std::optional<int> ended;
  try {
    statement();
  } catch (const ProcessEnded& process_ended) {
    ended = process_ended.exit_code;
  }
  if (!ended) {
    ADD_FAILURE() << "the statement returned instead of ending the process";
  } else {
    EXPECT_EQ(*ended, exit_code) << "exit code of the ended process";
  }
}

}  // namespace kvtest
