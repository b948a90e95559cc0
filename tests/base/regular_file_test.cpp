/*
 * Checks that files are read within a bound and that anything but a regular file is refused
 * without waiting on it. One table drives whole-file reads and expects either the bytes or a
 * refusal with its reason. Further tests open text files under a size limit, read only the last
 * part of a file, and try the opening and writing functions on FIFOs and an endless device. Every
 * test lays out its files in a temporary directory of its own, and the line-based ones gather
 * their results through one shared helper.
 */
#include "base/platform/regular_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "base/platform/files.h"
#include "base/platform/held_file.h"
#include "support/special_files.h"
#include "support/temp_directory.h"

namespace kolvameno::platform {
namespace {

using testing::TempDirectory;

struct ReadCase {
  const char* name;
  // A function rather than a path, because the table is built before the test that owns the
  // directory runs.
  std::function<std::string(const TempDirectory&)> make;  // lays the file out, returns its path
  // In bytes and inclusive: 64 bytes pass a limit of 64 and 65 do not. Zero means no bound, as the
  // 70000-byte case shows.
  std::uint64_t limit;
  FileRefusal refusal;
  std::string reason;
  // An empty file gives an empty string, a refused one gives no value at all; the two must not be
  // confused.
  std::optional<std::string> bytes;
};

// GoogleTest takes this as part of the test's name, so every case needs a unique name of letters,
// digits and underscores.
std::string case_name(const ::testing::TestParamInfo<ReadCase>& info) { return info.param.name; }

class ReadRegularFile : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadRegularFile, ReadsWholeOrSaysWhyNot) {
  const ReadCase& c = GetParam();
  TempDirectory dir;
  const std::string path = c.make(dir);
  FileContent content;
#ifndef _WIN32
  // Opening a FIFO for reading normally waits until a writer comes, so a missing check would
  // otherwise hang the whole test run.
  kolvameno::testing::expect_returns_promptly(
      path, [&] { content = read_regular_file(path, c.limit); });
#else
  content = read_regular_file(path, c.limit);
#endif
  EXPECT_EQ(content.refusal, c.refusal);
  EXPECT_EQ(content.reason, c.reason);
  EXPECT_EQ(content.bytes, c.bytes);
}

std::function<std::string(const TempDirectory&)> file_of(std::string bytes) {
  // The bytes are captured by value because the returned function is called long after file_of has
  // returned.
  return [bytes](const TempDirectory& dir) { return dir.write("f.cfg", bytes).string(); };
}

std::vector<ReadCase> read_cases() {
  std::vector<ReadCase> cases{
      {"Small", file_of("A=1\r\nB=2\n"), 64, FileRefusal::None, "", "A=1\r\nB=2\n"},
      {"Empty", file_of(""), 64, FileRefusal::None, "", ""},
      {"NulBytesKept", file_of(std::string("a\0b", 3)), 64, FileRefusal::None, "",
       std::string("a\0b", 3)},
      {"ExactlyAtTheBound", file_of(std::string(64, 'x')), 64, FileRefusal::None, "",
       std::string(64, 'x')},
      {"OneBytePastTheBound", file_of(std::string(65, 'x')), 64, FileRefusal::TooLarge,
       "is larger than 64 bytes", std::nullopt},
      {"NoBound", file_of(std::string(70000, 'x')), 0, FileRefusal::None, "",
       std::string(70000, 'x')},
      {"Missing", [](const TempDirectory& dir) { return (dir.path() / "f").string(); }, 64,
       FileRefusal::Missing, "does not exist", std::nullopt},
      {"MissingDirectory",
       [](const TempDirectory& dir) { return (dir.path() / "d" / "f").string(); }, 64,
       FileRefusal::Missing, "does not exist", std::nullopt},
      {"Directory",
       [](const TempDirectory& dir) {
         std::filesystem::create_directory(dir.path() / "d");
         return (dir.path() / "d").string();
       },
       64, FileRefusal::NotRegular, "is not a regular file", std::nullopt},
  };
#ifndef _WIN32
  cases.push_back({"Fifo",
                   [](const TempDirectory& dir) {
                     kolvameno::testing::make_fifo(dir.path() / "f");
                     return (dir.path() / "f").string();
                   },
                   64, FileRefusal::NotRegular, "is not a regular file", std::nullopt});
  // The limit is zero here, so no size check can stop the read: the refusal has to come from the
  // kind of file.
  cases.push_back({"EndlessDevice",
                   [](const TempDirectory& dir) {
                     kolvameno::testing::link_to_endless_device(dir.path() / "f");
                     return (dir.path() / "f").string();
                   },
                   0, FileRefusal::NotRegular, "is not a regular file", std::nullopt});
#else
  // Windows takes this name for the null device in whatever directory it is used, so the temporary
  // directory plays no part.
  cases.push_back({"DeviceName", [](const TempDirectory&) { return std::string("NUL"); }, 64,
                   FileRefusal::NotRegular, "is not a regular file", std::nullopt});
#endif
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadRegularFile, ::testing::ValuesIn(read_cases()), case_name);

// Gathers what read_piece yields until it reports the end. The callers pass a width of 99, longer
// than any of their lines, so that each piece is one whole line without its line end.
std::vector<std::string> all_pieces(TextFile& file, std::size_t width) {
  std::vector<std::string> pieces;
  std::string piece;
  while (file.read_piece(width, piece)) {
    pieces.push_back(piece);
    if (pieces.size() > 1000) break;  // a reader that never ends is a failure, not a hang
  }
  return pieces;
}

// The text is 14 bytes long, two lines of 7 with their line ends: a bound of 13 refuses it and 14
// lets it through.
TEST(TextFileBound, FileLargerThanTheBoundIsNotOpened) {
  TempDirectory dir;
  const std::string path = dir.write("p.P00", "line 1\nline 2\n").string();
  EXPECT_EQ(open_text(path, 13), nullptr);
  std::unique_ptr<TextFile> file = open_text(path, 14);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(all_pieces(*file, 99), (std::vector<std::string>{"line 1", "line 2"}));
}

TEST(TextFileBound, ReadingStopsAtTheBoundEvenWhenTheFileGrows) {
  TempDirectory dir;
  const std::string path = dir.write("p.P00", "abcdef\n").string();
  std::FILE* raw = std::fopen(path.c_str(), "rb");
  ASSERT_NE(raw, nullptr);
  // Built on the raw handle, past the size check of open_text, this stands for a file that grew
  // after it was measured. Of its 7 bytes the first 4 are read, and they form a last piece
  // although no line end follows.
  TextFile file(raw, 4);
  EXPECT_EQ(all_pieces(file, 99), (std::vector<std::string>{"abcd"}));
}

#ifndef _WIN32
TEST(TextFileBound, SpecialFilesAreNotOpenedAndNotWaitedFor) {
  TempDirectory dir;
  const auto fifo = dir.path() / "fifo.P00";
  ASSERT_TRUE(kolvameno::testing::make_fifo(fifo));
  kolvameno::testing::link_to_endless_device(dir.path() / "zero.P00");
  // Each call could block on a FIFO that has nobody at its other end, so all of them run under the
  // watch for a prompt return.
  kolvameno::testing::expect_returns_promptly(fifo, [&] {
    EXPECT_EQ(open_text(fifo.string()), nullptr);
    EXPECT_EQ(open_text_tail(fifo.string(), 100), nullptr);
    EXPECT_EQ(open_binary_read(fifo.string()), nullptr);
    EXPECT_EQ(create_binary(fifo.string()), nullptr);  // no reader: refused at once
    EXPECT_FALSE(append_held_text(fifo.string(), "text\n"));
  });
  EXPECT_EQ(open_text((dir.path() / "zero.P00").string()), nullptr);
  EXPECT_EQ(open_binary_read((dir.path() / "zero.P00").string()), nullptr);
  EXPECT_EQ(create_binary((dir.path() / "zero.P00").string()), nullptr);
  EXPECT_FALSE(append_held_text((dir.path() / "zero.P00").string(), "text\n"));
}

// With a reader present, opening the FIFO for writing would succeed, so the refusal can't come
// from a failed open as in the test above; the kind of file must be checked before anything is
// written.
TEST(TextFileBound, FifoWithAReaderIsNotWrittenInto) {
  TempDirectory dir;
  const auto fifo = dir.path() / "SapRfc.ini";
  ASSERT_TRUE(kolvameno::testing::make_fifo(fifo));
  // O_NONBLOCK lets the reading end open without a writer, and makes the read below return at once
  // instead of waiting for data.
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_EQ(create_binary(fifo.string()), nullptr);
  EXPECT_FALSE(append_held_text(fifo.string(), "text\n"));
  char byte;
  // Zero means that no writer is there, and a negative result that no data is waiting; only a
  // positive count would show that text got through.
  EXPECT_LE(::read(reader, &byte, 1), 0);  // nothing arrived
  ::close(reader);
}
#endif

struct TailCase {
  const char* name;
  std::string content;
  // Counted in bytes back from the end of the file; a value past the file's size takes the whole
  // file.
  std::uint64_t tail;
  std::vector<std::string> pieces;
};

std::string tail_name(const ::testing::TestParamInfo<TailCase>& info) { return info.param.name; }

class TextFileTail : public ::testing::TestWithParam<TailCase> {};

TEST_P(TextFileTail, ReadsTheLinesThatBeginInTheTail) {
  const TailCase& c = GetParam();
  TempDirectory dir;
  const std::string path = dir.write("Dev_Rfc.Trc", c.content).string();
  std::unique_ptr<TextFile> file = open_text_tail(path, c.tail);
  // A file is handed out even when no line begins in its tail; that case shows as an empty list of
  // pieces, not as a null pointer.
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(all_pieces(*file, 99), c.pieces);
}

// The start of the tail is the size less the tail. "one\ntwo\nthree\n" has 14 bytes: a tail of 8
// starts at offset 6, inside "two", and a tail of 10 at offset 4, its first letter. With CR LF the
// size is 17, and a tail of 8 starts at offset 9, on the very line feed that ends "two", so
// "three" is still the first line.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextFileTail,
    ::testing::Values(
        TailCase{"SmallFileWhole", "one\ntwo\n", 100, {"one", "two"}},
        TailCase{"ExactlyTheTail", "one\ntwo\n", 8, {"one", "two"}},
        // The tail begins inside "two": that line is left out, the next one is the first.
        TailCase{"PartLineLeftOut", "one\ntwo\nthree\n", 8, {"three"}},
        // The tail begins right after a line end: that line is the first.
        TailCase{"TailAtALineStart", "one\ntwo\nthree\n", 10, {"two", "three"}},
        TailCase{"CarriageReturnLineFeeds", "one\r\ntwo\r\nthree\r\n", 8, {"three"}},
        TailCase{"NoLineBeginsInTheTail", "one\ntwothreefour", 6, {}}),
    tail_name);

}  // namespace
}  // namespace kolvameno::platform
