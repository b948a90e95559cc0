// The password typed on a terminal: kolvameno-profile run on a pseudo-terminal must not echo
// it. Native builds only (a Windows console cannot be played this way).
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <pty.h>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "e2e/harness.h"

namespace kolvameno::e2e {
namespace {

using Clock = std::chrono::steady_clock;

// Reads what the terminal shows until `expected` appears or the time is up.
bool read_until(int terminal, std::string& shown, const std::string& expected,
                Clock::time_point deadline) {
  while (shown.find(expected) == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return false;
    pollfd p{terminal, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
    char buffer[256];
    const ssize_t n = read(terminal, buffer, sizeof buffer);
    if (n <= 0) return false;  // the program closed the terminal
    shown.append(buffer, static_cast<std::size_t>(n));
  }
  return true;
}

TEST(ProfileToolTerminal, ThePasswordIsNotEchoed) {
  if (std::getenv("KOLVAMENO_LAUNCHER") != nullptr) GTEST_SKIP() << "native builds only";
  Installation install;
  const fs::path tool = install.launcher().program_file("kolvameno-profile");
  const std::string config = (install.root() / "none.cfg").string();
  install.write_host_file(install.root() / "none.cfg", "");
  const std::string scrambled_file = (install.work() / "stored.txt").string();

  int terminal = -1;
  const pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
  ASSERT_GE(child, 0) << std::strerror(errno);
  if (child == 0) {
    // The stored form goes to a file; the terminal shows only prompts and messages.
    if (std::freopen(scrambled_file.c_str(), "w", stdout) == nullptr) _exit(127);
    execl(tool.c_str(), tool.c_str(), "scramble", "--config", config.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  std::string shown;
  EXPECT_TRUE(read_until(terminal, shown, "Password: ", deadline)) << shown;
  EXPECT_EQ(write(terminal, "Typed!pw\n", 9), 9);
  EXPECT_TRUE(read_until(terminal, shown, "Repeat the password: ", deadline)) << shown;
  EXPECT_EQ(write(terminal, "Typed!pw\n", 9), 9);
  read_until(terminal, shown, "\x01 never shown", deadline);  // to the end of the program

  int status = 0;
  pid_t ended = 0;
  while ((ended = waitpid(child, &status, WNOHANG)) == 0 && Clock::now() < deadline) {
    usleep(10000);
  }
  if (ended == 0) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    ADD_FAILURE() << "the tool did not end";
  }
  close(terminal);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << shown;
  EXPECT_EQ(shown.find("Typed!pw"), std::string::npos) << shown;
  const std::optional<std::string> stored = install.read_file("stored.txt");
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->size(), 25u);
}

}  // namespace
}  // namespace kolvameno::e2e
