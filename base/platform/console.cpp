#include "base/platform/console.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "base/platform/process_end_native.h"

namespace kolvameno::platform {

namespace {

// Standard output is held in one buffer of the program's own, whatever it is: a pipe, a
// file, a terminal or a Windows console, which the C runtime would otherwise write line by
// line or, on Windows, character by character. What is printed leaves in one write when it
// is flushed (the item run flushes each piece it prints, everything else leaves at the end).
// The result document is far smaller than the buffer.
FILE* output() {
  static char buffer[64 * 1024];
  static FILE* const stream = [] {
    std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
    return stdout;
  }();
  return stream;
}

ProcessEnding process_ending = nullptr;

// Set on the caller's thread once the library has left a step to end on its own; atomic, as
// whichever thread ends the process reads it.
std::atomic<bool> end_abruptly{false};

}  // namespace

void print(std::string_view text) {
  if (!text.empty()) std::fwrite(text.data(), 1, text.size(), output());
}

void flush_output() { std::fflush(output()); }

void print_error(std::string_view text) {
  if (!text.empty()) std::fwrite(text.data(), 1, text.size(), stderr);
}

bool finish_output() { return std::fflush(stdout) == 0 && std::ferror(stdout) == 0; }

void exit_process(int exit_code) {
  std::fflush(output());
  if (process_ending) process_ending(exit_code);
  if (end_abruptly.load()) {
    std::fflush(stderr);
    process_end_native::end_at_once(exit_code);
  }
  std::exit(exit_code);
}

void end_abruptly_from_now_on() { end_abruptly.store(true); }

void set_process_ending(ProcessEnding ending) { process_ending = ending; }

}  // namespace kolvameno::platform
