#include "base/platform/installation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace kolvameno::platform {
namespace {

TEST(Installation, ExecutableDirectoryHoldsThisProgram) {
  const std::string directory = executable_directory();
  ASSERT_FALSE(directory.empty());
  EXPECT_TRUE(directory.back() == '/' || directory.back() == '\\') << directory;
  EXPECT_TRUE(std::filesystem::exists(directory + "base_tests") ||
              std::filesystem::exists(directory + "base_tests.exe"))
      << directory;
}

class InstallationFiles : public ::testing::Test {
 protected:
  void TearDown() override {
    std::error_code error;
    std::filesystem::remove_all(path_, error);
  }
  // A name of its own beside the test program, so parallel tests do not meet.
  const std::string name_ =
      "installation-test-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name());
  const std::filesystem::path path_ = executable_directory() + name_;
};

TEST_F(InstallationFiles, AbsentFile) {
  const InstallationFile file = read_installation_file(name_, 64);
  EXPECT_FALSE(file.exists);
  EXPECT_FALSE(file.content);
}

TEST_F(InstallationFiles, FileIsReadWholeWithItsLineEnds) {
  {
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
    out << std::string(65, 'x');
  }
  const InstallationFile file = read_installation_file(name_, 64);
  EXPECT_TRUE(file.exists);
  EXPECT_FALSE(file.content);
  EXPECT_EQ(file.reason, "is larger than 64 bytes");
}

}  // namespace
}  // namespace kolvameno::platform
