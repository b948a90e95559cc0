// The handle table the backends share.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "rfclib/core/connection_table.h"

namespace {

using rfc32::ConnectionTable;

// A connection that notes its logoffs; at its logoff it can do what a failure recorded there
// could (an error handler closing every connection).
class NotedConnection final : public rfc32::Connection {
 public:
  // The vector is held by reference, so each test declares it ahead of the table and the
  // connections, which are then destroyed before it.
  explicit NotedConnection(std::vector<RfcHandle>& logoffs, RfcHandle handle = 0,
                           ConnectionTable* closes_all_at_logoff = nullptr)
      : Connection("host:3300"), logoffs_(logoffs), handle_(handle),
        closes_all_(closes_all_at_logoff) {}
  // A handle is known only once the table has taken the connection, so a test that needs the real
  // one sets it after add().
  void set_handle(RfcHandle handle) { handle_ = handle; }

  rfc32::Expected<void> send(const rfc32::CallRequest&) override { return {}; }
  rfc32::Answer receive(const rfc32::CallRequest&, const std::vector<rfc32::Field>&) override {
    return {};
  }
  // The own handle is noted before close_all() runs, so the logoffs it sets off stand behind it in
  // the vector.
  void log_off() override {
    logoffs_.push_back(handle_);
    if (closes_all_ != nullptr) {
      EXPECT_EQ(closes_all_->find(handle_), nullptr);  // out of the table already
      closes_all_->close_all();
    }
  }

 private:
  std::vector<RfcHandle>& logoffs_;
  RfcHandle handle_;
  ConnectionTable* closes_all_;
};

TEST(ConnectionTable, HandlesCountFromOneAndAreNotHandedOutTwiceWhileOpen) {
  std::vector<RfcHandle> logoffs;
  ConnectionTable table;
  const RfcHandle first = table.add(std::make_shared<NotedConnection>(logoffs));
  const RfcHandle second = table.add(std::make_shared<NotedConnection>(logoffs));
  EXPECT_EQ(first, 1u);
  EXPECT_EQ(second, 2u);
  EXPECT_EQ(table.find(0), nullptr);
  EXPECT_NE(table.find(first), table.find(second));
  table.close(first);
  EXPECT_EQ(table.find(first), nullptr);
  EXPECT_NE(table.find(second), nullptr);
  // Handle 1 is free again by now, yet the count goes on to 3: a stale copy of the first handle
  // does not reach a newer connection.
  EXPECT_EQ(table.add(std::make_shared<NotedConnection>(logoffs)), 3u);
}

TEST(ConnectionTable, ABrokenConnectionIsClosedWithoutALogoff) {
  std::vector<RfcHandle> logoffs;
  ConnectionTable table;
  auto broken = std::make_shared<NotedConnection>(logoffs, 1);
  broken->mark_broken();
  ASSERT_EQ(table.add(broken), 1u);
  auto working = std::make_shared<NotedConnection>(logoffs, 2);
  ASSERT_EQ(table.add(working), 2u);
  table.close_all();
  EXPECT_EQ(logoffs, std::vector<RfcHandle>{2});
  EXPECT_EQ(table.find(2), nullptr);
  table.close(2);  // closed already: ignored
  EXPECT_EQ(logoffs, std::vector<RfcHandle>{2});
}

TEST(ConnectionTable, AConnectionIsTakenOutBeforeItsLogoffSoThatNothingThereReachesItAgain) {
  std::vector<RfcHandle> logoffs;
  ConnectionTable table;
  auto closing = std::make_shared<NotedConnection>(logoffs, 0, &table);
  const RfcHandle first = table.add(closing);
  closing->set_handle(first);
  // The test gives up its own reference, which leaves the connection to the table while it is
  // closed.
  closing.reset();
  const RfcHandle other = table.add(std::make_shared<NotedConnection>(logoffs, 2));
  // A weak pointer watches the second connection without keeping it alive; a shared one would make
  // the expiry check below fail.
  std::weak_ptr<rfc32::Connection> held = table.find(other);
  // close(1) takes the first connection out and logs it off, which notes 1; its close_all() then
  // finds the second alone and notes 2.
  table.close(first);
  // The logoff of the first closed the second; each was logged off once.
  EXPECT_EQ(logoffs, (std::vector<RfcHandle>{1, 2}));
  EXPECT_TRUE(held.expired());
  EXPECT_EQ(table.find(other), nullptr);
}

TEST(ConnectionTable, ACallHoldsItsConnectionWhenAHandlerClosesItMeanwhile) {
  std::vector<RfcHandle> logoffs;
  ConnectionTable table;
  const RfcHandle handle = table.add(std::make_shared<NotedConnection>(logoffs, 1));
  // The shared pointer stands for a call in progress: close_all() drops the table's reference, and
  // this one keeps the object alive until the test ends.
  const std::shared_ptr<rfc32::Connection> during_the_call = table.find(handle);
  table.close_all();
  EXPECT_EQ(table.find(handle), nullptr);
  EXPECT_EQ(during_the_call->partner(), "host:3300");  // still there for the call to end
}

}  // namespace
