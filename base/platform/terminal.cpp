#include "base/platform/terminal.h"

#include <cstdio>

#ifdef _WIN32
#include <windows.h>
#else
#include <csignal>
#include <termios.h>
#include <unistd.h>
#endif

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

#ifdef _WIN32

HANDLE input_handle() { return GetStdHandle(STD_INPUT_HANDLE); }

DWORD saved_mode = 0;
volatile LONG echo_off = 0;

// Ctrl-C and Ctrl-Break while the echo is off: give the console its echo back, then let the
// default handling end the process.
BOOL WINAPI restore_echo(DWORD) {
  if (InterlockedExchange(&echo_off, 0) != 0) SetConsoleMode(input_handle(), saved_mode);
  return FALSE;
}

#else

termios saved_mode{};
volatile std::sig_atomic_t echo_off = 0;

// An interrupt while the echo is off: give the terminal its echo back, then end as the
// signal would have.
void restore_echo(int signal_number) {
  if (echo_off != 0) tcsetattr(STDIN_FILENO, TCSANOW, &saved_mode);
  echo_off = 0;
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

#endif

}  // namespace

#ifdef _WIN32

bool input_is_terminal() {
  DWORD mode = 0;
  return GetConsoleMode(input_handle(), &mode) != 0;
}

std::optional<std::string> read_secret_line(std::string_view prompt) {
  const HANDLE handle = input_handle();
  DWORD mode = 0;
  if (GetConsoleMode(handle, &mode) == 0) return read_line();
  saved_mode = mode;
  SetConsoleCtrlHandler(restore_echo, TRUE);
  InterlockedExchange(&echo_off, 1);
  SetConsoleMode(handle, mode & ~static_cast<DWORD>(ENABLE_ECHO_INPUT));
  // The prompt only once the echo is off: what is typed when it shows is never echoed.
  show_prompt(prompt);
  std::optional<std::string> line = read_line();
  if (InterlockedExchange(&echo_off, 0) != 0) SetConsoleMode(handle, saved_mode);
  SetConsoleCtrlHandler(restore_echo, FALSE);
  show_prompt("\n");  // the Enter key was not echoed either
  return line;
}

#else

bool input_is_terminal() { return isatty(STDIN_FILENO) == 1; }

std::optional<std::string> read_secret_line(std::string_view prompt) {
  termios mode{};
  if (isatty(STDIN_FILENO) != 1 || tcgetattr(STDIN_FILENO, &mode) != 0) return read_line();
  saved_mode = mode;
  using Handler = void (*)(int);
  const Handler old_int = std::signal(SIGINT, restore_echo);
  const Handler old_term = std::signal(SIGTERM, restore_echo);
  const Handler old_quit = std::signal(SIGQUIT, restore_echo);
  mode.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL);
  mode.c_lflag |= ICANON;
  echo_off = 1;
  // At once and without discarding what was typed ahead; the prompt only once the echo is
  // off, so that what is typed when it shows is never echoed.
  tcsetattr(STDIN_FILENO, TCSANOW, &mode);
  show_prompt(prompt);
  std::optional<std::string> line = read_line();
  tcsetattr(STDIN_FILENO, TCSANOW, &saved_mode);
  echo_off = 0;
  std::signal(SIGINT, old_int);
  std::signal(SIGTERM, old_term);
  std::signal(SIGQUIT, old_quit);
  show_prompt("\n");  // the Enter key was not echoed either
  return line;
}

#endif

}  // namespace kolvameno::platform
