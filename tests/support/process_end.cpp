#include "support/process_end.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include <cstdio>
#include <filesystem>
#include <optional>

#include "base/platform/console.h"
#include "support/work_directory.h"

namespace kvtest {

namespace {

#ifdef _WIN32
int open_output(const char* name) {
  return _open(name, _O_WRONLY | _O_CREAT | _O_TRUNC | _O_TEXT, _S_IREAD | _S_IWRITE);
}
int duplicate(int fd) { return _dup(fd); }
int duplicate_to(int fd, int target) { return _dup2(fd, target); }
void close_descriptor(int fd) { _close(fd); }
#else
int open_output(const char* name) { return open(name, O_WRONLY | O_CREAT | O_TRUNC, 0644); }
int duplicate(int fd) { return dup(fd); }
int duplicate_to(int fd, int target) { return dup2(fd, target); }
void close_descriptor(int fd) { close(fd); }
#endif

// Standard output goes to the file `name` for the object's lifetime. The stream itself is
// kept (only its descriptor is pointed elsewhere), and with it the buffer the sensor gave it.
class OutputToFile {
 public:
  explicit OutputToFile(const char* name) {
    std::fflush(stdout);
    const int file = open_output(name);
    saved_ = duplicate(fileno(stdout));
    if (file < 0 || saved_ < 0 || duplicate_to(file, fileno(stdout)) < 0) {
      ADD_FAILURE() << "cannot send standard output to " << name;
      if (saved_ >= 0) close_descriptor(saved_);
      saved_ = -1;
    }
    if (file >= 0) close_descriptor(file);
  }
  ~OutputToFile() {
    std::fflush(stdout);
    if (saved_ >= 0) {
      duplicate_to(saved_, fileno(stdout));
      close_descriptor(saved_);
    }
  }
  OutputToFile(const OutputToFile&) = delete;
  OutputToFile& operator=(const OutputToFile&) = delete;

 private:
  int saved_ = -1;
};

struct ProcessEnded {
  int exit_code;
};

void throw_process_ended(int exit_code) { throw ProcessEnded{exit_code}; }

// The exit code the statement ended the process with; none when it returned.
std::optional<int> exit_code_of(const std::function<void()>& statement) {
  struct Restore {
    ~Restore() { kolvameno::platform::set_process_ending(nullptr); }
  } restore;
  kolvameno::platform::set_process_ending(&throw_process_ended);
  try {
    statement();
  } catch (const ProcessEnded& ended) {
    return ended.exit_code;
  }
  return std::nullopt;
}

}  // namespace

std::string output_of_exit(const std::function<void()>& statement, int exit_code) {
  std::error_code ignored;
  std::filesystem::remove(kEndedOutput, ignored);
  std::optional<int> ended;
  {
    OutputToFile output(kEndedOutput);
    ended = exit_code_of(statement);
  }
  if (!ended) {
    ADD_FAILURE() << "the statement returned instead of ending the process";
  } else {
    EXPECT_EQ(*ended, exit_code) << "exit code of the ended process";
  }
  return read_file(kEndedOutput, true);
}

}  // namespace kvtest
