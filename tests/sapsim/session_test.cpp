// The system's wait for a client's next frame: a large frame, once admitted, must be whole by
// the moment its admission set, whatever the idle limit would still allow.
#include "sapsim/session.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "rfclib/protocol/frame.h"

namespace {

namespace platform = kolvameno::platform;
namespace protocol = kolvameno::protocol;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kLarge = 1000;  // the reader's large frames: longer payloads than this

struct Connection {
  platform::Socket client, system;  // the client's end and the system's
  platform::Socket wake_writer, wake;
  Connection() {
    platform::SocketError error;
    EXPECT_TRUE(platform::socket_pair(client, system, error)) << error.text;
    EXPECT_TRUE(platform::socket_pair(wake_writer, wake, error)) << error.text;
  }
  void send(const std::string& bytes) {
    platform::SocketError error;
    EXPECT_TRUE(platform::send_all(client, bytes.data(), bytes.size(), 3000, error)) << error.text;
  }
};

// A client that sends part of a large frame and then nothing holds the system no longer than
// the moment its admission set (here 300 ms), not until the idle limit of two minutes.
TEST(NextClientFrame, AnAdmittedFrameNotWholeByItsMomentTimesOut) {
  Connection connection;
  Clock::time_point whole_by = Clock::time_point::max();
  int admissions = 0;
  protocol::FrameReader reader(kLarge, [&] {
    ++admissions;
    whole_by = Clock::now() + std::chrono::milliseconds(300);
    return true;
  });
  const std::string frame = protocol::frame_bytes(protocol::FrameType::Call, std::string(5000, 'x'));
  connection.send(frame.substr(0, 2000));
  protocol::Frame read;
  platform::SocketError error;
  const auto start = Clock::now();
  const auto status = sapsim::next_client_frame(reader, connection.system, connection.wake,
                                                nullptr, read, error, &whole_by);
  const auto took = Clock::now() - start;
  EXPECT_EQ(status, protocol::ReadStatus::TimedOut);
  EXPECT_EQ(admissions, 1);
  EXPECT_GE(took, std::chrono::milliseconds(300));
  EXPECT_LT(took, std::chrono::milliseconds(1500));
}

// The rest that comes in time is read, as any frame is.
TEST(NextClientFrame, AnAdmittedFrameWholeByItsMomentIsRead) {
  Connection connection;
  Clock::time_point whole_by = Clock::time_point::max();
  protocol::FrameReader reader(kLarge, [&] {
    whole_by = Clock::now() + std::chrono::milliseconds(3000);
    return true;
  });
  const std::string frame = protocol::frame_bytes(protocol::FrameType::Call, std::string(5000, 'x'));
  connection.send(frame.substr(0, 2000));
  std::thread rest([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    connection.send(frame.substr(2000));
  });
  protocol::Frame read;
  platform::SocketError error;
  const auto status = sapsim::next_client_frame(reader, connection.system, connection.wake,
                                                nullptr, read, error, &whole_by);
  rest.join();
  EXPECT_EQ(status, protocol::ReadStatus::Ok);
  EXPECT_EQ(read.type, protocol::FrameType::Call);
  EXPECT_EQ(read.payload, std::string(5000, 'x'));
}

}  // namespace
