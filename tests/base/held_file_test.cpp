// A file many processes append to at once: appends land whole, and the file is removed only
// when no running process that wrote to it still holds it.
#include "base/platform/held_file.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "support/temp_directory.h"

namespace kolvameno::platform {
namespace {

using testing::TempDirectory;

std::string content_of(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(HeldFile, AppendsInTextModeAndIsKeptWhileThisProcessHoldsIt) {
  TempDirectory dir;
  const auto path = dir.path() / "Dev_Rfc.Trc";
  ASSERT_TRUE(append_held_text(path.string(), "first\nblock\n"));
  ASSERT_TRUE(append_held_text(path.string(), "second\n"));
#ifdef _WIN32
  EXPECT_EQ(content_of(path), "first\r\nblock\r\nsecond\r\n");
#else
  EXPECT_EQ(content_of(path), "first\nblock\nsecond\n");
#endif
  EXPECT_FALSE(remove_unless_held(path.string()));
  EXPECT_TRUE(std::filesystem::exists(path));
}

#ifndef _WIN32
// A link in the file's place is refused, never followed: the file it leads to stays as it
// was, a dangling one's target is not created, and the link stays. (Wine shows a host's link
// as the file it leads to and makes none of its own, so this runs on POSIX only.)
TEST(HeldFile, ALinkInItsPlaceIsNeitherWrittenThroughNorRemoved) {
  TempDirectory dir;
  const auto elsewhere = dir.write("elsewhere/passwd", "root:x:0:0\n");
  const auto missing = dir.path() / "elsewhere" / "created";
  for (const auto& [name, target] : {std::pair{"Dev_Rfc.Trc", elsewhere},
                                     std::pair{"Dangling.Trc", missing}}) {
    const auto path = dir.path() / name;
    std::filesystem::create_symlink(target, path);
    EXPECT_FALSE(append_held_text(path.string(), "**** ERROR\n")) << name;
    EXPECT_FALSE(remove_unless_held(path.string())) << name;
    EXPECT_TRUE(std::filesystem::is_symlink(path)) << name;
  }
  EXPECT_EQ(content_of(elsewhere), "root:x:0:0\n");
  EXPECT_FALSE(std::filesystem::exists(missing));
}
#endif

// Another process's exclusive lock of the file, as any process that can read it can take:
// on POSIX a flock of the whole file, on Windows a lock of everything far beyond its end
// (where the appender locks a byte to keep appends apart) on a handle of its own.
class ExclusiveLock {
 public:
  explicit ExclusiveLock(const std::filesystem::path& path) {
#ifdef _WIN32
    file_ = CreateFileA(path.string().c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                        nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    far_.OffsetHigh = 0x40000000;
    locked_ = file_ != INVALID_HANDLE_VALUE &&
              LockFileEx(file_, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 0,
                         0x40000000, &far_) != 0;
#else
    fd_ = open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
    locked_ = fd_ >= 0 && flock(fd_, LOCK_EX | LOCK_NB) == 0;
#endif
  }
  ~ExclusiveLock() { release(); }
  ExclusiveLock(const ExclusiveLock&) = delete;
  ExclusiveLock& operator=(const ExclusiveLock&) = delete;

  bool locked() const { return locked_; }

  void release() {
#ifdef _WIN32
    if (file_ == INVALID_HANDLE_VALUE) return;
    if (locked_) UnlockFileEx(file_, 0, 0, 0x40000000, &far_);
    CloseHandle(file_);
    file_ = INVALID_HANDLE_VALUE;
#else
    if (fd_ < 0) return;
    close(fd_);  // also ends the lock
    fd_ = -1;
#endif
    locked_ = false;
  }

 private:
#ifdef _WIN32
  HANDLE file_ = INVALID_HANDLE_VALUE;
  OVERLAPPED far_{};
#else
  int fd_ = -1;
#endif
  bool locked_ = false;
};

using Clock = std::chrono::steady_clock;

// A lock that is never let go holds the append up for the bound and no longer; the text is
// appended all the same.
TEST(HeldFile, ALockKeptElsewhereHoldsTheAppendUpOnlyForTheBound) {
  TempDirectory dir;
  const auto path = dir.path() / "Dev_Rfc.Trc";
  ExclusiveLock other(path);
  ASSERT_TRUE(other.locked());
  const auto start = Clock::now();
  EXPECT_TRUE(append_held_text(path.string(), "**** ERROR block\n"));
  const auto took = Clock::now() - start;
  EXPECT_GE(took, kHeldFileWaitBound);
  EXPECT_LT(took, kHeldFileWaitBound + std::chrono::milliseconds(1500));
  other.release();
#ifdef _WIN32
  EXPECT_EQ(content_of(path), "**** ERROR block\r\n");
#else
  EXPECT_EQ(content_of(path), "**** ERROR block\n");
  // The text went in without the hold: nothing keeps the file from its removal.
  EXPECT_TRUE(remove_unless_held(path.string()));
#endif
}

// A lock let go within the bound is waited for, and the file is held as always.
TEST(HeldFile, ALockLetGoWithinTheBoundIsWaitedFor) {
  TempDirectory dir;
  const auto path = dir.path() / "Dev_Rfc.Trc";
  ExclusiveLock other(path);
  ASSERT_TRUE(other.locked());
  std::thread letting_go([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    other.release();
  });
  const auto start = Clock::now();
  EXPECT_TRUE(append_held_text(path.string(), "**** ERROR block\n"));
  const auto took = Clock::now() - start;
  letting_go.join();
  EXPECT_GE(took, std::chrono::milliseconds(150));
  EXPECT_LT(took, kHeldFileWaitBound);
  EXPECT_FALSE(remove_unless_held(path.string()));
  EXPECT_TRUE(std::filesystem::exists(path));
}

TEST(HeldFile, MissingOrUnheldFileIsRemoved) {
  TempDirectory dir;
  const auto path = dir.path() / "Dev_Rfc.Trc";
  EXPECT_TRUE(remove_unless_held(path.string()));
  dir.write("Dev_Rfc.Trc", "**** ERROR of an earlier run\n");
  EXPECT_TRUE(remove_unless_held(path.string()));
  EXPECT_FALSE(std::filesystem::exists(path));
}

#ifndef _WIN32
// Runs `body` in a child process and returns its exit code.
template <typename Body>
pid_t in_child(Body body) {
  const pid_t child = fork();
  if (child == 0) _exit(body());
  return child;
}

int exit_code_of(pid_t child) {
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(HeldFile, AnotherProcessThatAppendedKeepsItUntilItEnds) {
  TempDirectory dir;
  const std::string path = (dir.path() / "Dev_Rfc.Trc").string();
  int go_on[2];
  int appended[2];
  ASSERT_EQ(pipe(go_on), 0);
  ASSERT_EQ(pipe(appended), 0);
  const pid_t child = in_child([&] {
    char byte = 0;
    const bool ok =
        append_held_text(path, "block of the child\n") && write(appended[1], &byte, 1) == 1;
    return ok && read(go_on[0], &byte, 1) == 1 ? 0 : 1;
  });
  char byte;
  ASSERT_EQ(read(appended[0], &byte, 1), 1);
  EXPECT_FALSE(remove_unless_held(path));
  EXPECT_EQ(content_of(path), "block of the child\n");
  ASSERT_EQ(write(go_on[1], &byte, 1), 1);
  EXPECT_EQ(exit_code_of(child), 0);
  EXPECT_TRUE(remove_unless_held(path));
  EXPECT_FALSE(std::filesystem::exists(path));
  for (int fd : {go_on[0], go_on[1], appended[0], appended[1]}) close(fd);
}

// Processes that each append a block and read it back at once, while others remove the file
// whenever they can: every process finds its own block, and no block is ever cut or mixed.
TEST(HeldFile, BlockIsNeverRemovedBetweenItsAppendAndItsReading) {
  TempDirectory dir;
  const std::string path = (dir.path() / "Dev_Rfc.Trc").string();
  constexpr int kAppenders = 24;
  constexpr int kRemovers = 4;
  std::vector<pid_t> children;
  for (int r = 0; r < kRemovers; ++r) {
    children.push_back(in_child([&] {
      for (int i = 0; i < 2000; ++i) remove_unless_held(path);
      return 0;
    }));
  }
  std::vector<pid_t> appenders;
  for (int a = 0; a < kAppenders; ++a) {
    appenders.push_back(in_child([&, a] {
      const std::string block = "**** ERROR block of " + std::to_string(a) + "\n" +
                                std::string(300, static_cast<char>('a' + a % 26)) + "\n";
      if (!append_held_text(path, block)) return 2;
      const std::string now = content_of(path);
      return now.find(block) != std::string::npos ? 0 : 1;
    }));
  }
  int lost = 0;
  for (pid_t child : appenders) lost += exit_code_of(child) != 0;
  for (pid_t child : children) exit_code_of(child);
  EXPECT_EQ(lost, 0);
  // What is left holds whole blocks only.
  std::istringstream lines(content_of(path));
  for (std::string header, body; std::getline(lines, header) && std::getline(lines, body);) {
    EXPECT_EQ(header.rfind("**** ERROR block of ", 0), 0u) << header;
    EXPECT_EQ(body.size(), 300u);
    EXPECT_EQ(body.find_first_not_of(body[0]), std::string::npos);
  }
}
#endif

}  // namespace
}  // namespace kolvameno::platform
