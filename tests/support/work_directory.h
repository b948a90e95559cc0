// Test helpers for the parts that work in the current directory.
//
// WorkDirectory gives each test a working directory of its own, below the directory the
// test program runs in (so the build lanes never share one), named after the test. Its
// constructor empties what an earlier, interrupted run may have left there.
#pragma once

#include <gtest/gtest.h>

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

}  // namespace kvtest
