/*
 * Checks where the program finds files that lie beside it or are named by a path. A table,
 * different on Windows and elsewhere, pairs each path with its kind and with the full path
 * expected from joining it to a program directory. The remaining tests put a real file or
 * directory beside the test program, read it by its bare name with a 64-byte bound, and tell apart
 * what is absent, unreadable, too large and read whole.
 */
#include "base/platform/installation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace kolvameno::platform {
namespace {

TEST(Installation, ExecutableDirectoryHoldsThisProgram) {
  const std::string directory = executable_directory();
  ASSERT_FALSE(directory.empty());
  // The closing separator is part of the contract: the fixture below appends a bare name to this
  // directory without adding one.
  EXPECT_TRUE(directory.back() == '/' || directory.back() == '\\') << directory;
  EXPECT_TRUE(std::filesystem::exists(directory + "base_tests") ||
              std::filesystem::exists(directory + "base_tests.exe"))
      << directory;
}

// A file an administrator names by a path is taken from where that path leads, never from
// where the working directory would decide.
struct PathCase {
  // The path is written exactly as an administrator would give it; the join keeps "./" and "..\\"
  // as they stand, so the expected text is a plain concatenation.
  const char* path;
  PathKind kind;
  std::optional<std::string> below_program;  // full_path_below(kProgram, path)
};

#ifdef _WIN32
constexpr const char* kProgram = "C:\\kv\\";
const PathCase kPathCases[] = {
    {"D:\\sap\\sapnwrfc.dll", PathKind::Full, "D:\\sap\\sapnwrfc.dll"},
    {"d:/sap/sapnwrfc.dll", PathKind::Full, "d:/sap/sapnwrfc.dll"},
    {"\\\\server\\share\\sapnwrfc.dll", PathKind::Full, "\\\\server\\share\\sapnwrfc.dll"},
    {"sapnwrfc.dll", PathKind::Relative, "C:\\kv\\sapnwrfc.dll"},
    {"sdk\\sapnwrfc.dll", PathKind::Relative, "C:\\kv\\sdk\\sapnwrfc.dll"},
    {"..\\sdk\\sapnwrfc.dll", PathKind::Relative, "C:\\kv\\..\\sdk\\sapnwrfc.dll"},
    {"\\sdk\\sapnwrfc.dll", PathKind::Current, std::nullopt},
    {"C:sapnwrfc.dll", PathKind::Current, std::nullopt},
};
#else
constexpr const char* kProgram = "/opt/kv/";
// A backslash or drive letter means nothing here, so a Windows path counts as relative and lands
// below the program's directory.
const PathCase kPathCases[] = {
    {"/opt/sap/libsapnwrfc.so", PathKind::Full, "/opt/sap/libsapnwrfc.so"},
    {"libsapnwrfc.so", PathKind::Relative, "/opt/kv/libsapnwrfc.so"},
    {"sub/libsapnwrfc.so", PathKind::Relative, "/opt/kv/sub/libsapnwrfc.so"},
    {"./sub/libsapnwrfc.so", PathKind::Relative, "/opt/kv/./sub/libsapnwrfc.so"},
    {"C:\\sap\\sapnwrfc.dll", PathKind::Relative, "/opt/kv/C:\\sap\\sapnwrfc.dll"},
};
#endif

TEST(Installation, PathsAreTakenAsFullOrBelowTheProgramsDirectory) {
  for (const PathCase& c : kPathCases) {
    // On Windows, Current marks a path that still depends on the current drive or on a drive's
    // current directory; the join yields nothing for it, even with a program directory given.
    EXPECT_EQ(path_kind(c.path), c.kind) << c.path;
    EXPECT_EQ(full_path_below(kProgram, c.path), c.below_program) << c.path;
    // Without a directory, only a full path can be had.
    EXPECT_EQ(full_path_below("", c.path).has_value(), c.kind == PathKind::Full) << c.path;
  }
}

// Each test may leave one file or directory at path_, which is removed afterwards whether or not
// the test passed.
class InstallationFiles : public ::testing::Test {
 protected:
  void TearDown() override {
    std::error_code error;
    // The error_code overload keeps a failed removal from throwing out of the teardown; a path
    // that was never created is no error.
    std::filesystem::remove_all(path_, error);
  }
  // A name of its own beside the test program, so parallel tests do not meet.
  const std::string name_ =
      "installation-test-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name());
  // Members are initialised in the order they are declared, so name_ must stay above this one.
  const std::filesystem::path path_ = executable_directory() + name_;
};

TEST_F(InstallationFiles, AbsentFile) {
  const InstallationFile file = read_installation_file(name_, 64);
  EXPECT_FALSE(file.exists);
  EXPECT_FALSE(file.content);
}

TEST_F(InstallationFiles, FileIsReadWholeWithItsLineEnds) {
  {
    // Binary mode keeps Windows from turning "\n" into "\r\n", and the inner block closes the
    // stream so the bytes are on file before they are read.
    std::ofstream out(path_, std::ios::binary);
    out << "A=1\r\nB=2\n";
  }
  const InstallationFile file = read_installation_file(name_, 64);
  EXPECT_TRUE(file.exists);
  EXPECT_EQ(file.content, "A=1\r\nB=2\n");
}

TEST_F(InstallationFiles, DirectoryExistsButCannotBeRead) {
  std::filesystem::create_directory(path_);
  const InstallationFile file = read_installation_file(name_, 64);
  EXPECT_TRUE(file.exists);
  EXPECT_FALSE(file.content);
  EXPECT_EQ(file.reason, "is not a regular file");
}

TEST_F(InstallationFiles, FilePastItsBoundIsRefusedWhole) {
  {
    std::ofstream out(path_, std::ios::binary);
    // One byte more than the bound of 64: the content must be missing altogether, not cut to its
    // first 64 bytes.
    out << std::string(65, 'x');
  }
  const InstallationFile file = read_installation_file(name_, 64);
  EXPECT_TRUE(file.exists);
  EXPECT_FALSE(file.content);
  EXPECT_EQ(file.reason, "is larger than 64 bytes");
}

}  // namespace
}  // namespace kolvameno::platform
