#include "base/platform/files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#endif

#include "base/platform/path_mapping.h"
#include "support/counted_listings.h"
#include "support/failing_readdir.h"
#include "support/temp_directory.h"

namespace kolvameno::platform {
namespace {

using testing::TempDirectory;
using testing::WorkingDirectory;

std::vector<std::string> pieces_of(const std::string& native, std::size_t width) {
  std::vector<std::string> pieces;
  std::unique_ptr<TextFile> file = open_text(native);
  if (!file) {
    ADD_FAILURE() << "cannot open " << native;
    return pieces;
  }
  std::string piece;
  while (file->read_piece(width, piece)) {
    pieces.push_back(piece);
    if (pieces.size() > 100) break;  // a reader that never ends is a failure, not a hang
  }
  return pieces;
}

struct PieceCase {
  const char* name;
  std::string content;
  std::size_t width;
  std::vector<std::string> pieces;
};

class TextFilePieces : public ::testing::TestWithParam<PieceCase> {};

// Native paths name the same file through the mapping (C: is "/" by default) and on Windows.
TEST_P(TextFilePieces, ReadsLinesAsWindowsTextModeDoes) {
  const PieceCase& c = GetParam();
  TempDirectory dir;
  const std::string file = dir.write("text.txt", c.content).string();
  EXPECT_EQ(pieces_of(file, c.width), c.pieces);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextFilePieces,
    ::testing::Values(
        PieceCase{"LineFeeds", "a\nb\n", 5, {"a", "b"}},
        PieceCase{"CarriageReturnLineFeeds", "a\r\nb\r\n", 5, {"a", "b"}},
        PieceCase{"CarriageReturnEndsTheFile", "a\r\nb\r", 5, {"a", "b"}},
        PieceCase{"LoneCarriageReturnIsText", "a\rb\n", 5, {"a\rb"}},
        PieceCase{"DoubledCarriageReturn", "a\r\r\nb", 5, {"a", "b"}},
        PieceCase{"NoFinalLineEnd", "abc", 5, {"abc"}},
        PieceCase{"EmptyLines", "\n\r\n\n", 5, {"", "", ""}},
        PieceCase{"EmptyFile", "", 5, {}},
        PieceCase{"LongLineInPieces", "abcdefg\nh\n", 3, {"abc", "def", "g", "h"}},
        PieceCase{"ExactWidthGivesOnePiece", "abc\ndef\r\nghi\r", 3, {"abc", "def", "ghi"}},
        PieceCase{"CarriageReturnAfterFullPieceIsText", "abc\rd\n", 3, {"abc", "\rd"}},
        PieceCase{"CtrlZEndsTheFile", std::string("ab\x1A" "cd\n", 6), 5, {"ab"}},
        // A text ends at a NUL; the rest of that piece is dropped, the next line is read.
        PieceCase{"NulEndsThePiece", std::string("ab\0cd\nef\n", 9), 5, {"ab", "ef"}},
        // A UTF-8 byte-order mark is no part of the first line, nor of its width.
        PieceCase{"Utf8MarkSkipped", "\xEF\xBB\xBF" "abc\r\nd\r\n", 3, {"abc", "d"}},
        PieceCase{"Utf8MarkOnlyAtTheStart", "a\n\xEF\xBB\xBF" "b\n", 5, {"a", "\xEF\xBB\xBF" "b"}},
        PieceCase{"Utf8MarkAlone", "\xEF\xBB\xBF", 5, {}},
        PieceCase{"Utf8MarkBeforeAnEmptyLine", "\xEF\xBB\xBF\r\nb", 5, {"", "b"}},
        // The first line is read ahead to see how the file is saved, and then as any other.
        PieceCase{"FirstLineLongerThanTheLookAhead",
                  std::string(300, 'x') + "\r\nb", 200, {std::string(200, 'x'), std::string(100, 'x'), "b"}},
        PieceCase{"LookAheadEndsAtCtrlZ", std::string("\xEF\xBB\xBF" "ab\x1A" "cd\n", 9), 5, {"ab"}},
        // A file saved as UTF-16 gives nothing (saved_as_utf16() tells its reader why).
        PieceCase{"Utf16GivesNoPiece", std::string("\xFF\xFE" "a\0\r\0\n\0b\0", 10), 5, {}},
        PieceCase{"Utf16WithoutMarkGivesNoPiece", std::string("a\0b\0\r\0\n\0", 8), 5, {}}),
    [](const ::testing::TestParamInfo<PieceCase>& each) { return std::string(each.param.name); });

// Each piece with the line it came from, as an editor numbers the lines.
TEST(TextFileLines, PiecesOfOneLineShareItsNumber) {
  TempDirectory dir;
  std::unique_ptr<TextFile> file = open_text(
      dir.write("text.txt", "\xEF\xBB\xBF" "a\r\nbcdefg\n\nabc\r\nabc\rd\nlast").string());
  ASSERT_NE(file, nullptr);
  std::string numbered;
  std::string piece;
  while (file->read_piece(3, piece)) numbered += std::to_string(file->line_number()) + ":" + piece + " ";
  EXPECT_EQ(numbered, "1:a 2:bcd 2:efg 3: 4:abc 5:abc 5:\rd 6:las 6:t ");
}

// What a reader is told of a file saved as UTF-16, through the platform's own text mode.
TEST(TextFileEncoding, ToldWhetherSavedAsUtf16) {
  struct Case {
    const char* what;
    std::string content;
    bool utf16;
  };
  const Case cases[] = {
      {"plain", "User.......: MONITOR\r\n", false},
      {"UTF-8 with a mark", "\xEF\xBB\xBFUser.......: MONITOR\r\n", false},
      {"empty", "", false},
      {"UTF-16 as Notepad saves it", std::string("\xFF\xFEU\0s\0\r\0\n\0", 10), true},
      {"UTF-16 big-endian", std::string("\xFE\xFF\0U\0s\0\r\0\n", 10), true},
      {"UTF-16 without a mark", std::string("U\0s\0e\0r\0\r\0\n\0", 12), true},
  };
  TempDirectory dir;
  for (const Case& c : cases) {
    std::unique_ptr<TextFile> file = open_text(dir.write("text.txt", c.content).string());
    ASSERT_NE(file, nullptr) << c.what;
    EXPECT_EQ(file->saved_as_utf16(), c.utf16) << c.what;
    std::string piece;
    if (c.utf16) {
      EXPECT_FALSE(file->read_piece(99, piece)) << c.what;
    }
  }
}

class MappedPaths : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!maps_windows_paths()) GTEST_SKIP() << "Windows paths are native here";
    drive_c_ = (dir_.path() / "drive_c").string();
    drive_d_ = (dir_.path() / "drive_d").string();
    std::filesystem::create_directories(drive_c_);
    std::filesystem::create_directories(drive_d_);
    drives_[2] = drive_c_;
    drives_[3] = drive_d_ + "/";
    set_drive_directory('C', drive_c_);
    set_drive_directory('d', drive_d_);
  }
  void TearDown() override {
    set_drive_directory('C', "");
    set_drive_directory('D', "");
  }

  TempDirectory dir_;
  std::string drive_c_;
  std::string drive_d_;
  DriveTable drives_;
};

TEST_F(MappedPaths, DrivesRootsAndRelativePaths) {
  struct Case {
    const char* windows;
    std::optional<std::string> native;
  };
  const std::vector<Case> cases{
      {"C:\\x\\y.txt", drive_c_ + "/x/y.txt"},
      {"D:/x\\y", drive_d_ + "/x/y"},
      {"d:\\x", drive_d_ + "/x"},
      {"D:x", drive_d_ + "/x"},
      {"\\x\\y", drive_c_ + "/x/y"},
      {"/x", drive_c_ + "/x"},
      {"x\\y", "x/y"},
      {"D:\\.\\x\\\\y\\", drive_d_ + "/x/y"},
      {"D:\\a\\..\\..\\..\\b", drive_d_ + "/b"},  // never above the drive's directory
      {"..\\x", "../x"},
      {"a\\..\\..\\x", "../x"},
      {"E:\\x", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(map_windows_path(c.windows, drives_), c.native) << c.windows;
  }
}

TEST_F(MappedPaths, UnsetDriveCIsTheRoot) {
  DriveTable none;
  EXPECT_EQ(map_windows_path("C:\\", none), "/");
  EXPECT_EQ(map_windows_path("\\", none), "/");
  EXPECT_EQ(map_windows_path("D:\\", none), std::nullopt);
  set_drive_directory('C', "");
  EXPECT_EQ(native_path("C:\\"), "/");
}

TEST_F(MappedPaths, MissingPartsMatchWithoutRegardToCase) {
  dir_.write("drive_d/PRTG/Custom Sensors/ExeXml/SAP1.P00", "profile\n");
  EXPECT_EQ(native_path("D:\\prtg\\CUSTOM SENSORS\\exexml\\sap1.p00"),
            drive_d_ + "/PRTG/Custom Sensors/ExeXml/SAP1.P00");
  // Below a part that exists under no name, the parts stay as written.
  EXPECT_EQ(native_path("D:\\prtg\\Missing\\custom sensors"),
            drive_d_ + "/PRTG/Missing/custom sensors");
  std::unique_ptr<TextFile> file = open_text("d:\\Prtg\\custom sensors\\EXEXML\\Sap1.p00");
  ASSERT_NE(file, nullptr);
  std::string piece;
  ASSERT_TRUE(file->read_piece(99, piece));
  EXPECT_EQ(piece, "profile");
}

TEST_F(MappedPaths, ExactNameWinsAndOtherwiseTheLeastName) {
  std::filesystem::create_directories(dir_.path() / "drive_d" / "abc");
  std::filesystem::create_directories(dir_.path() / "drive_d" / "ABC");
  std::filesystem::create_directories(dir_.path() / "drive_d" / "aBc");
  EXPECT_EQ(native_path("D:\\abc"), drive_d_ + "/abc");
  EXPECT_EQ(native_path("D:\\aBc"), drive_d_ + "/aBc");
  EXPECT_EQ(native_path("D:\\Abc"), drive_d_ + "/ABC");
}

TEST_F(MappedPaths, RelativePathsStartInTheWorkingDirectory) {
  dir_.write("work/Sub/Prof.P00", "x\n");
  WorkingDirectory work(dir_.path() / "work");
  EXPECT_EQ(native_path("sub\\PROF.P00"), "Sub/Prof.P00");
  EXPECT_NE(open_text("SUB\\prof.p00"), nullptr);
  EXPECT_EQ(open_text("other.p00"), nullptr);
}

// A directory whose listing cannot be read to its end matches no name: the part stays as
// written and the open fails as for a missing file, and the program goes on.
TEST_F(MappedPaths, ListingThatBreaksMatchesNothing) {
  dir_.write("drive_d/Alpha.P00", "a\n");
  dir_.write("drive_d/Beta.P00", "b\n");
  dir_.write("drive_d/Gamma.P00", "c\n");
  for (int entries : {0, 1, 2}) {
    testing::FailingReaddir failing(entries);
    std::optional<std::string> native;
    EXPECT_NO_THROW(native = native_path("D:\\beta.p00")) << entries;
    EXPECT_EQ(native, drive_d_ + "/beta.p00") << entries;
  }
  testing::FailingReaddir failing(1);
  EXPECT_EQ(open_text("D:\\GAMMA.P00"), nullptr);
  EXPECT_FALSE(file_exists("D:\\alpha.p00"));
}

TEST_F(MappedPaths, UnsetDriveCannotBeOpened) {
  EXPECT_EQ(open_text("E:\\x"), nullptr);
  EXPECT_FALSE(file_exists("E:\\x"));
  EXPECT_EQ(create_binary("E:\\x"), nullptr);
}

TEST_F(MappedPaths, DirectoryIsNoFile) {
  std::filesystem::create_directories(dir_.path() / "drive_d" / "Folder.P00");
  EXPECT_EQ(open_text("D:\\Folder.P00"), nullptr);
  EXPECT_EQ(open_binary_read("D:\\Folder.P00"), nullptr);
  EXPECT_FALSE(file_exists("D:\\Folder.P00"));
}

TEST_F(MappedPaths, BinaryFilesAndRemoval) {
  std::FILE* out = create_binary("D:\\Data.Bin");
  ASSERT_NE(out, nullptr);
  std::fputs("a\r\nb", out);
  std::fclose(out);
  EXPECT_TRUE(file_exists("d:\\DATA.BIN"));

  std::FILE* in = open_binary_read("D:\\data.bin");
  ASSERT_NE(in, nullptr);
  char buffer[8] = {};
  EXPECT_EQ(std::fread(buffer, 1, sizeof buffer, in), 4u);  // binary: CR LF stays
  std::fclose(in);
  EXPECT_EQ(std::string(buffer, 4), "a\r\nb");

  EXPECT_TRUE(remove_file("D:\\DATA.bin"));
  EXPECT_FALSE(file_exists("D:\\Data.Bin"));
  EXPECT_TRUE(remove_file("D:\\Data.Bin"));  // a missing file is no error
}

// A path that exists as written is settled without listing any directory on its way.
TEST_F(MappedPaths, ExactPathsListNoDirectory) {
  dir_.write("drive_d/PRTG/Custom Sensors/ExeXml/SAP1.P00", "profile\n");
  dir_.write("work/SapRfc.PRD", "x\n");
  WorkingDirectory work(dir_.path() / "work");
  testing::CountedListings listings;
  EXPECT_NE(open_text("D:\\PRTG\\Custom Sensors\\ExeXml\\SAP1.P00"), nullptr);
  EXPECT_TRUE(file_exists("SapRfc.PRD"));
  EXPECT_EQ(native_path("D:\\PRTG\\Custom Sensors"), drive_d_ + "/PRTG/Custom Sensors");
  EXPECT_EQ(listings.total(), 0);
}

// However many names are missing in a directory, it is listed once, and a name found in
// other letters is still found; the drive's root and the working directory alike.
TEST_F(MappedPaths, EachDirectoryIsListedOnce) {
  dir_.write("drive_d/ExeXml/Sap1.P00", "1\n");
  dir_.write("work/Dev_Rfc.Trc", "t\n");
  WorkingDirectory work(dir_.path() / "work");
  testing::CountedListings listings;
  for (int i = 0; i < 1000; ++i) {
    const std::string name = "SYS" + std::to_string(i) + ".P00";
    EXPECT_EQ(native_path("D:\\ExeXml\\" + name), drive_d_ + "/ExeXml/" + name);
    EXPECT_EQ(native_path("SapRfc." + std::to_string(i)), "SapRfc." + std::to_string(i));
    EXPECT_EQ(native_path("\\Programme\\PRTG\\" + name), drive_c_ + "/Programme/PRTG/" + name);
  }
  EXPECT_EQ(native_path("d:\\exexml\\SAP1.p00"), drive_d_ + "/ExeXml/Sap1.P00");
  EXPECT_EQ(native_path("DEV_RFC.TRC"), "Dev_Rfc.Trc");
  EXPECT_EQ(listings.of(drive_d_ + "/ExeXml"), 1);
  EXPECT_EQ(listings.of("."), 1);
  EXPECT_EQ(listings.of(drive_c_), 1);
  EXPECT_EQ(listings.of(drive_d_), 1);  // for "exexml", missing in these letters
  EXPECT_EQ(listings.total(), 4);
}

#ifndef _WIN32
// A directory that changed since it was listed is listed again, so that a name it gained
// meanwhile is found. The change is marked by setting the directory's times, so that the
// test does not hang on how fine the file system's clock is.
TEST_F(MappedPaths, ChangedDirectoryIsListedAgain) {
  dir_.write("drive_d/ExeXml/Sap1.P00", "1\n");
  EXPECT_EQ(native_path("D:\\ExeXml\\sap2.p00"), drive_d_ + "/ExeXml/sap2.p00");
  dir_.write("drive_d/ExeXml/Sap2.P00", "2\n");
  const std::string directory = drive_d_ + "/ExeXml";
  const struct timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, directory.c_str(), times, 0), 0);
  testing::CountedListings listings;
  EXPECT_EQ(native_path("D:\\ExeXml\\sap2.p00"), directory + "/Sap2.P00");
  EXPECT_EQ(listings.of(directory), 1);
}
#endif

// What this process creates or removes itself is known to the listing it keeps, without a
// listing more.
TEST_F(MappedPaths, OwnFilesNeedNoListingAgain) {
  dir_.write("drive_d/Data/Other.Bin", "o");
  const std::string directory = drive_d_ + "/Data";
  EXPECT_FALSE(file_exists("D:\\Data\\new.bin"));
  testing::CountedListings listings;
  std::FILE* out = create_binary("D:\\Data\\New.Bin");
  ASSERT_NE(out, nullptr);
  std::fclose(out);
  EXPECT_TRUE(file_exists("D:\\DATA\\NEW.BIN"));
  EXPECT_EQ(native_path("d:\\data\\new.bin"), directory + "/New.Bin");
  EXPECT_TRUE(remove_file("d:\\data\\NEW.bin"));
  EXPECT_FALSE(file_exists("D:\\Data\\New.Bin"));
  EXPECT_TRUE(file_exists("D:\\Data\\other.bin"));
  // Only the removal of the name the listing held may cost a listing more, never two.
  EXPECT_LE(listings.of(directory), 1);
}

}  // namespace
}  // namespace kolvameno::platform
