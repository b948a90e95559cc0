// The sapsim program itself: coming up with its ready-file, and stopping on SIGTERM.
#include "e2e/sapsim_process.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

using kolvameno::e2e::SapsimProcess;

// Whether something accepts connections at 127.0.0.1:port.
bool listening(std::uint16_t port) {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The kernel completes the connection as soon as it is queued for a listener, so true does not
  // mean that the other side has accepted it.
  const bool connected = connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(s);
  return connected;
}

TEST(SapsimProcess, ReportsEveryPortAndStopsCleanlyOnSigterm) {
  SapsimProcess sim("[system PRD]\nlogon = 100 MONITOR x\n[system QAS]\nlogon = 200 A y\n");
  ASSERT_EQ(sim.ports().size(), 2u);
  const std::uint16_t prd = sim.port("PRD");
  EXPECT_NE(prd, 0);
  // Neither system names a port, yet each gets its own, as both listen on the same address.
  EXPECT_NE(prd, sim.port("QAS"));
  EXPECT_TRUE(listening(prd));
  EXPECT_EQ(sim.stop(), 0);
  // Uses the number saved before the stop; the same probe succeeded above, so a refusal now shows
  // that the listener went with the process.
  EXPECT_FALSE(listening(prd));
}

TEST(SapsimProcess, TellsOnStandardOutputWhereEachSystemListens) {
  SapsimProcess sim("[system PRD]\nlogon = 100 MONITOR x\n[system QAS]\nlogon = 200 A y\n");
  const std::string expected = "sapsim: PRD listens on 127.0.0.1:" +
                               std::to_string(sim.port("PRD")) +
                               "\nsapsim: QAS listens on 127.0.0.1:" +
                               std::to_string(sim.port("QAS")) + "\nsapsim: ready\n";
  sim.stop();  // all it printed is in the output now
  EXPECT_EQ(sim.output(), expected);
}

TEST(SapsimProcess, StopsWhileAConnectionWaitsForAnAnswer) {
  SapsimProcess sim("[system DEV]\nlogon = 001 A b\n");
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(sim.port("DEV"));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  // The connection never sends its logon: its thread waits, and must still end on SIGTERM.
  EXPECT_EQ(sim.stop(std::chrono::seconds(5)), 0);
  // Closed only after the stop: an earlier close would end the server thread's wait by itself, and
  // the case would no longer test SIGTERM.
  close(s);
}

TEST(SapsimProcess, ABadConfigurationEndsItWithItsReason) {
  try {
    // 99999 is above 65535, the highest TCP port, and stands on the second line of the text, hence
    // the ":2:" looked for below. The constructor itself must throw.
    SapsimProcess sim("[system PRD]\nport = 99999\n");
    FAIL() << "sapsim came up with a bad port";
  } catch (const std::runtime_error& error) {
    EXPECT_NE(std::string(error.what()).find(":2: a port is a number"), std::string::npos)
        << error.what();
  }
}

TEST(SapsimProcess, WritesNothingButItsReadyFile) {
  SapsimProcess sim("[system PRD]\nlogon = 100 MONITOR x\n");
  // Stopped first, so that a file written on the way down would be listed too.
  sim.stop();
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(sim.directory()))
    names.push_back(entry.path().filename().string());
  // directory_iterator gives the entries in no defined order; sorting makes the comparison below
  // hold on every file system.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"output", "ready", "systems.sapsim"}));
}

}  // namespace
