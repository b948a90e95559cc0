// What both platforms share of terminal.h; the echo is switched in terminal_posix.cpp and
// terminal_win32.cpp (terminal_echo.h).
#include "base/platform/terminal.h"

#include <cstdio>

#include "base/platform/terminal_echo.h"

namespace kolvameno::platform {

namespace {

// The next line of standard input, kept up to one character over the limit.
std::optional<std::string> read_line() {
  std::string line;
  int c = std::getc(stdin);
  if (c == EOF) return std::nullopt;
  while (c != EOF && c != '\n') {
    if (line.size() <= kSecretLineLimit) line.push_back(static_cast<char>(c));
    c = std::getc(stdin);
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

void show_prompt(std::string_view prompt) {
  std::fwrite(prompt.data(), 1, prompt.size(), stderr);
  std::fflush(stderr);
}

}  // namespace

std::optional<std::string> read_secret_line(std::string_view prompt) {
  if (!terminal_echo::turn_off()) return read_line();
  // The prompt only once the echo is off: what is typed when it shows is never echoed.
  show_prompt(prompt);
  std::optional<std::string> line = read_line();
  terminal_echo::turn_on();
  show_prompt("\n");  // the Enter key was not echoed either
  return line;
}

}  // namespace kolvameno::platform
