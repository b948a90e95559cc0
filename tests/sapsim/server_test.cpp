// The simulator as a server, spoken to in the wire protocol directly: logons, concurrent
// connections, garbage, and a stop with connections still open.
#include "sapsim/server.h"

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <sys/resource.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include "rfclib/protocol/frame.h"
#include "rfclib/protocol/messages.h"

namespace {

namespace platform = kolvameno::platform;
namespace protocol = kolvameno::protocol;

constexpr int kLimitMs = 3000;  // bounds every wait of these tests

const char* const kSystems = R"(
[system PRD]
logon = 100 MONITOR Secret-1
call-delay-ms = 20
[transaction PRD MUTE]
outcome = silent
[transaction PRD MSGS]
message = S 00 344 first
message = S 00 345 second
[system QAS]
logon = 200 TESTER other
[system SLW]
logon = 100 MONITOR Secret-1
logon-delay-ms = 30
call-delay-ms = 40
logoff-delay-ms = 20
[transaction SLW BIG]
message = S 00 344 big
call-delay-ms = 300
)";

class ServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sapsim::ConfigError error;
    const auto config = sapsim::parse_config(kSystems, error);
    ASSERT_TRUE(config) << error.message;
    std::string start_error;
    ASSERT_TRUE(server_.start(*config, start_error)) << start_error;
  }

  platform::Socket connect(const char* system) {
    platform::SocketError error;
    platform::Socket socket = platform::connect_tcp("127.0.0.1", server_.port(system), kLimitMs, error);
    EXPECT_TRUE(socket.valid()) << error.text;
    return socket;
  }

  sapsim::Server server_;
};

struct Client {
  platform::Socket socket;
  protocol::FrameReader reader;

  bool send(protocol::FrameType type, const std::string& payload) {
    platform::SocketError error;
    return protocol::send_frame(socket, type, payload, kLimitMs, error);
  }
  protocol::ReadStatus receive(protocol::Frame& frame, int limit_ms = kLimitMs) {
    platform::SocketError error;
    return reader.read(socket, limit_ms, frame, error);
  }
  bool logon(const char* client, const char* user, const char* password) {
    protocol::Logon logon;
    logon.client = client;
    logon.user = user;
    logon.password = password;
    logon.language = "E";
    protocol::Frame answer;
    return send(protocol::FrameType::Logon, protocol::encode(logon)) &&
           receive(answer) == protocol::ReadStatus::Ok &&
           answer.type == protocol::FrameType::LogonAccepted;
  }
  protocol::Result call(const char* code) {
    protocol::Call call;
    call.function = "RFC_CALL_TRANSACTION_USING";
    call.exporting.push_back({"TCODE", 0, code});
    protocol::Result result;
    result.code = -1;
    protocol::Frame answer;
    if (send(protocol::FrameType::Call, protocol::encode(call)) &&
        receive(answer) == protocol::ReadStatus::Ok && answer.type == protocol::FrameType::Result)
      protocol::decode(answer.payload, result);
    return result;
  }
  bool log_off() {
    protocol::Frame answer;
    return send(protocol::FrameType::Logoff, "") && receive(answer) == protocol::ReadStatus::Ok &&
           answer.type == protocol::FrameType::LogoffDone;
  }
  // Whether the server closed the connection (within the limit), after the answers it gave.
  bool closed_by_server() {
    protocol::Frame frame;
    for (int answers = 0; answers < 4; ++answers) {
      const auto status = receive(frame);
      if (status != protocol::ReadStatus::Ok)
        return status == protocol::ReadStatus::Closed || status == protocol::ReadStatus::Failed;
    }
    return false;
  }
};

TEST_F(ServerTest, EverySystemHasAPortOfItsOwnAndTheReadyFileNamesThem) {
  const std::uint16_t prd = server_.port("PRD");
  const std::uint16_t qas = server_.port("QAS");
  EXPECT_NE(prd, 0);
  EXPECT_NE(qas, 0);
  EXPECT_NE(prd, qas);
  EXPECT_EQ(server_.port("DEV"), 0);
  EXPECT_EQ(sapsim::ready_file_text(server_),
            "PRD " + std::to_string(prd) + "\nQAS " + std::to_string(qas) + "\nSLW " +
                std::to_string(server_.port("SLW")) + "\n");
}

TEST_F(ServerTest, ARefusedLogonIsAnsweredAndTheConnectionClosed) {
  Client client{connect("QAS"), {}};
  protocol::Logon logon;
  logon.client = "200";
  logon.user = "tester";
  logon.password = "OTHER";
  ASSERT_TRUE(client.send(protocol::FrameType::Logon, protocol::encode(logon)));
  protocol::Frame answer;
  ASSERT_EQ(client.receive(answer), protocol::ReadStatus::Ok);
  ASSERT_EQ(answer.type, protocol::FrameType::LogonRefused);
  protocol::LogonRefused refused;
  ASSERT_TRUE(protocol::decode(answer.payload, refused));
  EXPECT_EQ(refused.key, "RFC_ERROR_LOGON_FAILURE");
  EXPECT_TRUE(client.closed_by_server());
}

// Each answer comes no sooner than its delay: the sensor's times must never fall below it.
TEST_F(ServerTest, DelaysAreNeverCutShort) {
  using std::chrono::milliseconds;
  const auto took = [](auto&& step) {
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(step());
    return std::chrono::steady_clock::now() - start;
  };
  Client client{connect("SLW"), {}};
  EXPECT_GE(took([&] { return client.logon("100", "MONITOR", "Secret-1"); }), milliseconds(30));
  EXPECT_GE(took([&] { return client.call("SU01").code == 0; }), milliseconds(40));
  EXPECT_GE(took([&] { return client.log_off(); }), milliseconds(20));
}

TEST_F(ServerTest, ServesManyConnectionsAtOnce) {
  constexpr int kClients = 40;
  std::atomic<int> succeeded{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < kClients; ++i) {
    threads.emplace_back([&] {
      Client client{connect("PRD"), {}};
      if (client.logon("100", "monitor", "Secret-1") && client.call("SU01").code == 0 &&
          client.log_off())
        ++succeeded;
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(succeeded.load(), kClients);
  // Each call waits 20 ms; served one after another they would take 800 ms and more.
}

// A connection beyond the limit is closed at once, for every system, while the connections
// within it go on being served (here: all waiting for a logon's answer).
TEST(LimitedServer, ClosesConnectionsBeyondItsLimitAtOnce) {
  sapsim::ConfigError error;
  const auto config = sapsim::parse_config(
      "[system HLD]\nlogon = 100 MONITOR Secret-1\nlogon-delay-ms = 600000\n"
      "[system PRD]\nlogon = 100 MONITOR Secret-1\n", error);
  ASSERT_TRUE(config) << error.message;
  sapsim::Server server;
  std::string start_error;
  ASSERT_TRUE(server.start(*config, start_error)) << start_error;
  const auto connect = [&](const char* system) {
    platform::SocketError socket_error;
    return Client{platform::connect_tcp("127.0.0.1", server.port(system), kLimitMs, socket_error), {}};
  };
  protocol::Logon logon;
  logon.client = "100";
  logon.user = "MONITOR";
  logon.password = "Secret-1";
  std::vector<Client> held;
  for (std::size_t i = 0; i < sapsim::kMaxConnections; ++i) {
    held.push_back(connect("HLD"));
    ASSERT_TRUE(held.back().send(protocol::FrameType::Logon, protocol::encode(logon)));
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLimitMs);
  while (server.active_connections() < sapsim::kMaxConnections &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_EQ(server.active_connections(), sapsim::kMaxConnections);
  Client beyond = connect("PRD");
  EXPECT_TRUE(beyond.closed_by_server());
  protocol::Frame frame;
  EXPECT_EQ(held.front().receive(frame, 50), protocol::ReadStatus::TimedOut);  // still served
  server.stop();
  EXPECT_TRUE(held.front().closed_by_server());
}

// Connections that never speak cannot keep a logon out: once every place is taken, a
// newcomer gets the place of one that has waited past the idle time for its client, and that
// one alone is closed.
TEST(LimitedServer, ANewcomerTakesThePlaceOfAConnectionLongIdle) {
  sapsim::ConfigError error;
  const auto config = sapsim::parse_config("[system PRD]\nlogon = 100 MONITOR Secret-1\n", error);
  ASSERT_TRUE(config) << error.message;
  sapsim::Server server;
  std::string start_error;
  ASSERT_TRUE(server.start(*config, start_error)) << start_error;
  const auto connect = [&] {
    platform::SocketError socket_error;
    return Client{platform::connect_tcp("127.0.0.1", server.port("PRD"), kLimitMs, socket_error), {}};
  };
  std::vector<Client> idle;
  for (std::size_t i = 0; i < sapsim::kMaxConnections; ++i) idle.push_back(connect());
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLimitMs);
  while (server.active_connections() < sapsim::kMaxConnections &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_EQ(server.active_connections(), sapsim::kMaxConnections);
  std::this_thread::sleep_for(std::chrono::milliseconds(sapsim::kIdleBeforeMakingRoomMs + 100));
  Client newcomer = connect();
  EXPECT_TRUE(newcomer.logon("100", "MONITOR", "Secret-1"));
  // The connection closed for it ends within a moment.
  const auto closing_deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(kLimitMs);
  while (server.active_connections() > sapsim::kMaxConnections &&
         std::chrono::steady_clock::now() < closing_deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  int closed = 0;
  for (Client& each : idle) {
    protocol::Frame frame;
    if (each.receive(frame, 0) != protocol::ReadStatus::TimedOut) ++closed;
  }
  EXPECT_EQ(closed, 1);
  EXPECT_TRUE(newcomer.log_off());
}

// Calls with big tables take turns, their delays included, while small calls go on: the
// second of two large calls waits for the first one's answer, a small call for neither.
struct LargeCall {
  const char* name;
  std::uint32_t request_bytes;      // of BT_DATA, sent and echoed
  std::uint32_t message_line_bytes;  // the line length of L_ERRORS, one message
};

class LargeCalls : public ServerTest, public ::testing::WithParamInterface<LargeCall> {};

TEST_P(LargeCalls, TakeTurnsWhileSmallCallsGoOn) {
  const LargeCall& c = GetParam();
  protocol::Call call;
  call.function = "RFC_CALL_TRANSACTION_USING";
  call.exporting.push_back({"TCODE", 0, "BIG"});
  protocol::Table data;
  data.name = "BT_DATA";
  data.line_length = 1000;
  data.line_count = c.request_bytes / 1000;
  data.lines.assign(c.request_bytes, 'D');
  protocol::Table errors;
  errors.name = "L_ERRORS";
  errors.line_length = c.message_line_bytes;
  call.tables = {data, errors};
  using Clock = std::chrono::steady_clock;
  struct Times {
    Clock::time_point sent, answered;
  };
  const auto large_call = [&](Times& times) {
    Client client{connect("SLW"), {}};
    ASSERT_TRUE(client.logon("100", "MONITOR", "Secret-1"));
    times.sent = Clock::now();
    protocol::Frame answer;
    ASSERT_TRUE(client.send(protocol::FrameType::Call, protocol::encode(call)));
    ASSERT_EQ(client.receive(answer), protocol::ReadStatus::Ok);
    times.answered = Clock::now();
    protocol::Result result;
    ASSERT_TRUE(protocol::decode(answer.payload, result));
    EXPECT_EQ(result.code, 0) << result.text;
  };
  Times first, second;
  std::thread one([&] { large_call(first); });
  std::thread two([&] { large_call(second); });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // both are under way
  Client small{connect("PRD"), {}};
  ASSERT_TRUE(small.logon("100", "MONITOR", "Secret-1"));
  EXPECT_EQ(small.call("SU01").code, 0);
  const Clock::time_point small_answered = Clock::now();
  one.join();
  two.join();
  // BIG's call delay is 300 ms: the later answer came both delays after the first request.
  const Clock::time_point last_answer = std::max(first.answered, second.answered);
  EXPECT_GE(last_answer - std::min(first.sent, second.sent), std::chrono::milliseconds(600));
  EXPECT_LT(small_answered, last_answer);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LargeCalls,
    ::testing::Values(LargeCall{"LargeRequests", 100000, 625},
                      LargeCall{"LargeAnswers", 0, 100000}),
    [](const ::testing::TestParamInfo<LargeCall>& param) { return std::string(param.param.name); });

struct Garbage {
  const char* name;
  std::string bytes;
};

class GarbageFrames : public ServerTest, public ::testing::WithParamInterface<Garbage> {};

TEST_P(GarbageFrames, CloseThatConnectionAndTheServerGoesOn) {
  {
    Client client{connect("PRD"), {}};
    platform::SocketError error;
    const std::string& bytes = GetParam().bytes;
    ASSERT_TRUE(platform::send_all(client.socket, bytes.data(), bytes.size(), kLimitMs, error));
    EXPECT_TRUE(client.closed_by_server());
  }
  Client good{connect("PRD"), {}};
  EXPECT_TRUE(good.logon("100", "MONITOR", "Secret-1"));
  EXPECT_TRUE(good.log_off());
}

std::string logon_bytes() {
  protocol::Logon logon;
  logon.client = "100";
  logon.user = "MONITOR";
  logon.password = "Secret-1";
  return protocol::frame_bytes(protocol::FrameType::Logon, protocol::encode(logon));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GarbageFrames,
    ::testing::Values(
        Garbage{"http", "GET / HTTP/1.1\r\nHost: x\r\n\r\n"},
        Garbage{"huge", std::string("\x7f\xff\xff\xff\x01", 5)},
        Garbage{"unknown_type", std::string("\x00\x00\x00\x00\x09", 5)},
        Garbage{"short_logon", protocol::frame_bytes(protocol::FrameType::Logon, "abc")},
        Garbage{"call_first", protocol::frame_bytes(protocol::FrameType::Call, "")},
        Garbage{"bad_call_after_logon",
                logon_bytes() + protocol::frame_bytes(protocol::FrameType::Call,
                                                      std::string("\x00\x00\x00\x01x\xff\xff\xff\xff", 9))},
        Garbage{"forged_table_count",
                logon_bytes() +
                    protocol::frame_bytes(protocol::FrameType::Call,
                                          std::string("\x00\x00\x00\x00\x00\x00\x00\x00\x7f\xff\xff\xff", 12))}),
    [](const ::testing::TestParamInfo<Garbage>& param) { return std::string(param.param.name); });

// The 147-byte call that once made the system allocate 8 GiB and abort: L_ERRORS with lines
// of 4 GiB. It is answered with a system exception, and the connection goes on.
TEST_F(ServerTest, AGiantLineLengthIsAnsweredNotAllocated) {
  Client client{connect("PRD"), {}};
  ASSERT_TRUE(client.logon("100", "MONITOR", "Secret-1"));
  protocol::Call call;
  call.function = "RFC_CALL_TRANSACTION_USING";
  call.exporting.push_back({"TCODE", 0, "MSGS"});
  protocol::Table errors;
  errors.name = "L_ERRORS";
  errors.line_length = 0xFFFFFFFFu;
  call.tables.push_back(errors);
  protocol::Frame answer;
  ASSERT_TRUE(client.send(protocol::FrameType::Call, protocol::encode(call)));
  ASSERT_EQ(client.receive(answer), protocol::ReadStatus::Ok);
  protocol::Result result;
  ASSERT_TRUE(protocol::decode(answer.payload, result));
  EXPECT_EQ(result.code, 3);
  EXPECT_EQ(result.text, "RESULT_TOO_LARGE");
  EXPECT_EQ(client.call("MSGS").code, 0);
  EXPECT_TRUE(client.log_off());
}

#ifndef _WIN32
// Out of file descriptors, accept fails while the connection waits in the backlog; the
// listener rests between tries instead of spinning on it.
TEST_F(ServerTest, AFailingAcceptDoesNotSpin) {
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
  std::vector<platform::Socket> clients;
  rlimit low = saved;
  low.rlim_cur = 64;
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
  // Connections until no descriptor is left for this side or the server's; the server takes
  // what it can, and the descriptors still free after that are used up as well.
  for (int i = 0; i < 64; ++i) {
    platform::SocketError error;
    platform::Socket socket = platform::connect_tcp("127.0.0.1", server_.port("QAS"), 500, error);
    if (!socket.valid()) break;
    clients.push_back(std::move(socket));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  std::vector<int> spare;
  for (int fd; (fd = ::dup(0)) >= 0;) spare.push_back(fd);
  // One descriptor at a time for one more client, until its connection is made: then it waits
  // in the backlog, with no descriptor left for the server's accept. (A descriptor freed
  // while an earlier connection still waits may go to the server's accept of that one.)
  bool waiting = false;
  while (!waiting && !(spare.empty() && clients.empty())) {
    if (!spare.empty()) {
      ::close(spare.back());
      spare.pop_back();
    } else {
      clients.pop_back();
    }
    platform::SocketError error;
    platform::Socket socket = platform::connect_tcp("127.0.0.1", server_.port("QAS"), 500, error);
    waiting = socket.valid();
    if (waiting) clients.push_back(std::move(socket));
  }
  ASSERT_TRUE(waiting);
  rusage before{};
  getrusage(RUSAGE_SELF, &before);
  std::this_thread::sleep_for(std::chrono::seconds(1));
  rusage after{};
  getrusage(RUSAGE_SELF, &after);
  clients.clear();
  for (int fd : spare) ::close(fd);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);
  const auto cpu_us = [](const rusage& u) {
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000000L + u.ru_utime.tv_usec +
           u.ru_stime.tv_usec;
  };
  // Spinning costs the whole second; resting ten times a second costs next to nothing.
  EXPECT_LT(cpu_us(after) - cpu_us(before), 300000L);
  // And once descriptors are free again, connections are served.
  Client good{connect("PRD"), {}};
  EXPECT_TRUE(good.logon("100", "MONITOR", "Secret-1"));
}
#endif

TEST(VerboseServer, TellsOfLogonsButNeverTheirPasswords) {
  sapsim::ConfigError error;
  const auto config = sapsim::parse_config(kSystems, error);
  ASSERT_TRUE(config);
  ::testing::internal::CaptureStderr();
  {
    sapsim::Log log(true);
    sapsim::Server server(log);
    std::string start_error;
    ASSERT_TRUE(server.start(*config, start_error));
    platform::SocketError socket_error;
    Client accepted{platform::connect_tcp("127.0.0.1", server.port("PRD"), kLimitMs, socket_error), {}};
    EXPECT_TRUE(accepted.logon("100", "MONITOR", "Secret-1"));
    EXPECT_TRUE(accepted.log_off());
    Client refused{platform::connect_tcp("127.0.0.1", server.port("PRD"), kLimitMs, socket_error), {}};
    EXPECT_FALSE(refused.logon("100", "MONITOR", "Wrong-Secret"));
    EXPECT_TRUE(refused.closed_by_server());
    Client hostile{platform::connect_tcp("127.0.0.1", server.port("PRD"), kLimitMs, socket_error), {}};
    EXPECT_FALSE(hostile.logon("100", "MON\x1b[2JITOR", "x"));
    server.stop();
  }
  const std::string output = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(output.find("logon client 100 user MONITOR accepted"), std::string::npos) << output;
  EXPECT_NE(output.find("refused"), std::string::npos) << output;
  EXPECT_EQ(output.find("Secret"), std::string::npos) << output;
  // What a client sent is shown visibly, never as the escape sequence it was.
  EXPECT_NE(output.find("user MON\\x1B[2JITOR"), std::string::npos) << output;
  EXPECT_EQ(output.find('\x1b'), std::string::npos) << output;
}

TEST_F(ServerTest, StopsWhileConnectionsWaitAndAnswerNothing) {
  Client idle{connect("PRD"), {}};  // never logs on
  Client silent{connect("PRD"), {}};
  ASSERT_TRUE(silent.logon("100", "MONITOR", "Secret-1"));
  protocol::Call call;
  call.function = "RFC_CALL_TRANSACTION_USING";
  call.exporting.push_back({"TCODE", 0, "MUTE"});
  ASSERT_TRUE(silent.send(protocol::FrameType::Call, protocol::encode(call)));
  protocol::Frame frame;
  EXPECT_EQ(silent.receive(frame, 200), protocol::ReadStatus::TimedOut);
  const auto start = std::chrono::steady_clock::now();
  server_.stop();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  EXPECT_EQ(server_.active_connections(), 0u);
  EXPECT_TRUE(silent.closed_by_server());
  EXPECT_TRUE(idle.closed_by_server());
}

}  // namespace
