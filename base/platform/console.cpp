#include "base/platform/console.h"

#include <cstdio>
#include <cstdlib>

namespace kolvameno::platform {

void print(std::string_view text) {
  if (!text.empty()) std::fwrite(text.data(), 1, text.size(), stdout);
}

void flush_output() { std::fflush(stdout); }

bool finish_output() { return std::fflush(stdout) == 0 && std::ferror(stdout) == 0; }

void exit_process(int exit_code) {
  std::fflush(stdout);
  std::exit(exit_code);
}

}  // namespace kolvameno::platform
