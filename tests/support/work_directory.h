// Test helpers for the parts that work in the current directory and end the process.
//
// WorkDirectory gives each test a working directory of its own, below the directory the
// test program runs in (so the build lanes never share one), named after the test. Its
// constructor empties the directory but keeps it, because a death test's child may run the
// test's set-up again while the parent waits in that directory.
//
// output_of_exit() runs a statement that ends the process in a child (a GoogleTest death
// test), with standard output sent to a file, and returns what the child printed.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace kvtest {

class WorkDirectory {
 public:
  WorkDirectory() {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("work_") + test->test_suite_name() + "_" + test->name();
    for (char& c : name) {
      if (c == '/' || c == '\\') c = '_';
    }
    previous_ = std::filesystem::current_path();
    path_ = previous_ / name;
    std::filesystem::create_directories(path_);
    for (const auto& entry : std::filesystem::directory_iterator(path_)) {
      std::filesystem::remove_all(entry.path());
    }
    std::filesystem::current_path(path_);
  }
  ~WorkDirectory() {
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  WorkDirectory(const WorkDirectory&) = delete;
  WorkDirectory& operator=(const WorkDirectory&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path previous_;
  std::filesystem::path path_;
};

// Files in the current directory, written and read as bytes.
inline void write_file(const std::string& name, const std::string& bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out << bytes;
}

inline std::string read_file(const std::string& name, bool text_mode = false) {
  std::ifstream in(name, text_mode ? std::ios::in : std::ios::in | std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

inline bool file_exists(const std::string& name) { return std::filesystem::exists(name); }

inline constexpr const char* kChildOutput = "child_stdout.txt";

// Standard output is written in text mode, as the sensor's is; it is read back the same way
// so that the bytes compare alike on every platform.
template <class Statement>
std::string output_of_exit(Statement statement, int exit_code) {
  std::filesystem::remove(kChildOutput);
  EXPECT_EXIT(
      {
        if (!std::freopen(kChildOutput, "w", stdout)) std::_Exit(99);
        statement();
      },
      ::testing::ExitedWithCode(exit_code), "");
  return read_file(kChildOutput, true);
}

}  // namespace kvtest
