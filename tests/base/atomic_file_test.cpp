// Replacing a file in one step: readers see the old file or the new one, whole; a replacement
// that fails on the way leaves the old file as it was and nothing beside it.
#include "base/platform/atomic_file.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#endif

#include "base/platform/process_id.h"
#include "base/platform/regular_file.h"
#include "support/temp_directory.h"

namespace kolvameno::platform {
namespace {

using testing::TempDirectory;

std::string read_whole(std::FILE* file) {
  std::string text;
  char buffer[4096];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
  return text;
}

std::string content_of(const std::filesystem::path& path) {
  return read_regular_file(path.string(), 0).bytes.value_or("(none)");
}

std::vector<std::string> names_in(const std::filesystem::path& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory))
    names.push_back(entry.path().filename().string());
  return names;
}

TEST(FileReplacement, ReplacesTheWholeFileAndLeavesNothingBeside) {
  TempDirectory dir;
  const auto target = dir.write("SapRfc.ini", "DEST=OLD\nASHOST=old-host-with-a-long-name\n");
  std::string error;
  ASSERT_TRUE(write_file_atomically(target.string(), "DEST=NEW\n", error)) << error;
  EXPECT_EQ(content_of(target), "DEST=NEW\n");
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"SapRfc.ini"});
}

TEST(FileReplacement, AbandonedOnTheWayLeavesTheOldFileAsItWas) {
  TempDirectory dir;
  const auto target = dir.write("SapRfc.ini", "DEST=OLD\n");
  {
    FileReplacement replacement(target.string());
    ASSERT_NE(replacement.file(), nullptr) << replacement.error();
    std::fputs("DEST=NEW\nASHOST=", replacement.file());
    std::fflush(replacement.file());
    EXPECT_EQ(content_of(target), "DEST=OLD\n");  // nothing of it shows before the move
  }  // never committed
  EXPECT_EQ(content_of(target), "DEST=OLD\n");
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"SapRfc.ini"});
}

#ifndef _WIN32
// The move replaces a link in the target's place, never what it leads to; a dangling link's
// target is not created. (POSIX only: Wine shows a host's link as the file it leads to.)
TEST(FileReplacement, ReplacesALinkInItsPlaceNotTheFileItLeadsTo) {
  TempDirectory dir;
  const auto elsewhere = dir.write("elsewhere/passwd", "root:x:0:0\n");
  const auto missing = dir.path() / "elsewhere" / "created";
  for (const auto& [name, target] : {std::pair{"SapRfc.ini", elsewhere},
                                     std::pair{"Dangling.ini", missing}}) {
    const auto path = dir.path() / name;
    std::filesystem::create_symlink(target, path);
    std::string error;
    ASSERT_TRUE(write_file_atomically(path.string(), "DEST=NEW\n", error)) << error;
    EXPECT_FALSE(std::filesystem::is_symlink(path)) << name;
    EXPECT_EQ(content_of(path), "DEST=NEW\n");
  }
  EXPECT_EQ(content_of(elsewhere), "root:x:0:0\n");
  EXPECT_FALSE(std::filesystem::exists(missing));
}
#endif

// A temporary file beside the target that a replacement left behind (its process killed on
// the way) is removed by the next replacement of that target, once nothing can still write
// it: written more than five minutes ago, by a process that no longer runs. Nothing else of a
// similar name is touched.
enum class Kind { File, Directory, Link };
struct LeftBehind {
  const char* name;
  const char* file;  // beside SapRfc.ini; "%" stands for the writer's process number
  Kind kind;
  bool old;               // last written an hour ago (else just now)
  bool writer_runs;       // "%" is this process's number (else one that runs nowhere)
  bool removed;
};

class LeftBehindTemporaries : public ::testing::TestWithParam<LeftBehind> {};

TEST_P(LeftBehindTemporaries, AreRemovedOnlyWhenNothingCanStillWriteThem) {
  const LeftBehind& c = GetParam();
#ifdef _WIN32
  if (c.kind == Kind::Link) GTEST_SKIP() << "Wine makes no links of its own";
#endif
  TempDirectory dir;
  const auto target = dir.write("SapRfc.ini", "DEST=OLD\n");
  std::string name = c.file;
  const std::size_t mark = name.find('%');
  if (mark != std::string::npos)
    name.replace(mark, 1, c.writer_runs ? std::to_string(process_id()) : "999999999");
  const auto path = dir.path() / name;
  const auto elsewhere = dir.write("elsewhere/kept", "kept\n");
  switch (c.kind) {
    case Kind::File: dir.write(name, "DEST=HALF"); break;
    case Kind::Directory: std::filesystem::create_directory(path); break;
    case Kind::Link: std::filesystem::create_symlink(elsewhere, path); break;
  }
  if (c.old) {
    const auto an_hour_ago = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    // (The C++ runtime of mingw-w64 cannot set a directory's time: a new one is no file
    // either way.)
    std::error_code not_for_a_directory;
    std::filesystem::last_write_time(c.kind == Kind::Link ? elsewhere : path, an_hour_ago,
                                     not_for_a_directory);
  }
  std::string error;
  ASSERT_TRUE(write_file_atomically(target.string(), "DEST=NEW\n", error)) << error;
  EXPECT_EQ(std::filesystem::exists(std::filesystem::symlink_status(path)), !c.removed);
  EXPECT_EQ(content_of(elsewhere), "kept\n");
  EXPECT_EQ(content_of(target), "DEST=NEW\n");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LeftBehindTemporaries,
    ::testing::Values(
        LeftBehind{"OldOfAnEndedProcess", "SapRfc.ini.%-1.tmp", Kind::File, true, false, true},
        LeftBehind{"JustWritten", "SapRfc.ini.%-1.tmp", Kind::File, false, false, false},
        LeftBehind{"OldOfARunningProcess", "SapRfc.ini.%-7.tmp", Kind::File, true, true, false},
        LeftBehind{"OldDirectory", "SapRfc.ini.%-1.tmp", Kind::Directory, true, false, false},
        LeftBehind{"OldLink", "SapRfc.ini.%-1.tmp", Kind::Link, true, false, false},
        LeftBehind{"OfAnotherFile", "SapRfc.PRD.%-1.tmp", Kind::File, true, false, false},
        LeftBehind{"WithoutACount", "SapRfc.ini.%.tmp", Kind::File, true, false, false},
        LeftBehind{"NotATemporaryName", "SapRfc.ini.%-1.tmp.bak", Kind::File, true, false,
                   false}),
    [](const ::testing::TestParamInfo<LeftBehind>& param) {
      return std::string(param.param.name);
    });

TEST(FileReplacement, ThatCannotBeginFailsWithItsReason) {
  TempDirectory dir;
  const auto target = dir.path() / "missing" / "SapRfc.ini";
  FileReplacement replacement(target.string());
  EXPECT_EQ(replacement.file(), nullptr);
  EXPECT_FALSE(replacement.commit());
  EXPECT_NE(replacement.error().find("cannot create"), std::string::npos) << replacement.error();
  EXPECT_FALSE(std::filesystem::exists(target));
}

#ifndef _WIN32
// A full disk, as far as this process is concerned: writes beyond a few bytes fail.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &previous_);
    signal(SIGXFSZ, SIG_IGN);  // the write fails with EFBIG instead of ending the process
    rlimit limited = previous_;
    limited.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limited);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &previous_);
    signal(SIGXFSZ, SIG_DFL);
  }

 private:
  rlimit previous_{};
};

TEST(FileReplacement, WriteThatFailsPartWayLeavesTheOldFileAndSaysWhy) {
  TempDirectory dir;
  const auto target = dir.write("SapRfc.ini", "DEST=OLD\n");
  std::string error;
  bool replaced;
  {
    FileSizeLimit limit(64);
    replaced = write_file_atomically(target.string(), std::string(100000, 'x'), error);
  }
  EXPECT_FALSE(replaced);
  EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
  EXPECT_EQ(content_of(target), "DEST=OLD\n");
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"SapRfc.ini"});
}
#endif

// A reader that opened the old file reads it whole while the replacement goes on (where the
// system cannot replace an open file at once, the replacement waits for the reader).
TEST(FileReplacement, ReaderOfTheOldFileReadsItWholeWhileItIsReplaced) {
  TempDirectory dir;
  const std::string old_text(10000, 'o');
  const auto target = dir.write("SapRfc.ini", old_text);
  std::FILE* reader = open_regular_file(target.string(), false, 0).file;
  ASSERT_NE(reader, nullptr);
  char first[100];
  ASSERT_EQ(std::fread(first, 1, sizeof first, reader), sizeof first);

  std::atomic<bool> replaced{false};
  std::string error;
  std::thread replacing([&] {
    replaced = write_file_atomically(target.string(), "new", error);
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(std::string(first, sizeof first) + read_whole(reader), old_text);
  std::fclose(reader);
  replacing.join();
  EXPECT_TRUE(replaced) << error;
  EXPECT_EQ(content_of(target), "new");
}

// Replacements and readers all at once: every read finds one version whole. The readers
// read as a check does, one whole file now and then; where the system cannot replace an open
// file (Wine), readers that never let go of it would hold the replacements up for good.
TEST(FileReplacement, ConcurrentReadersSeeOneWholeVersionOrAnother) {
  TempDirectory dir;
  std::vector<std::string> versions;
  for (char c : {'a', 'b', 'c', 'd'}) versions.push_back(std::string(3000 + (c - 'a') * 997, c));
  const auto target = dir.write("SapRfc.ini", versions[0]);
  std::atomic<bool> done{false};
  std::mutex failures_mutex;
  std::vector<std::string> failures;
  std::vector<std::thread> writers;
  for (std::size_t w = 0; w < versions.size(); ++w) {
    writers.emplace_back([&, w] {
      for (int i = 0; i < 25; ++i) {
        std::string error;
        if (!write_file_atomically(target.string(), versions[w], error)) {
          std::lock_guard<std::mutex> lock(failures_mutex);
          failures.push_back(error);
        }
      }
    });
  }
  std::vector<std::string> torn;
  std::thread reader([&] {
    while (!done) {
      const std::string seen = content_of(target);
      if (std::find(versions.begin(), versions.end(), seen) == versions.end() && torn.size() < 3)
        torn.push_back(seen.substr(0, 40) + "... (" + std::to_string(seen.size()) + " bytes)");
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  });
  for (std::thread& writer : writers) writer.join();
  done = true;
  reader.join();
  EXPECT_TRUE(failures.empty()) << failures.size() << " replacements failed, the first: "
                                << failures.front();
  EXPECT_TRUE(torn.empty()) << torn.front();
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"SapRfc.ini"});
}

}  // namespace
}  // namespace kolvameno::platform
