// The terminal of terminal.h on POSIX: termios, and the signals that would end the program
// while the echo is off.
#include <termios.h>
#include <unistd.h>

#include <csignal>

#include "base/platform/terminal.h"
#include "base/platform/terminal_echo.h"

namespace kolvameno::platform {

namespace {

using Handler = void (*)(int);

termios saved_mode{};
volatile std::sig_atomic_t echo_off = 0;
Handler saved_int = SIG_DFL;
Handler saved_term = SIG_DFL;
Handler saved_quit = SIG_DFL;

// An interrupt while the echo is off: give the terminal its echo back, then end as the
// signal would have.
void restore_echo(int signal_number) {
  if (echo_off != 0) tcsetattr(STDIN_FILENO, TCSANOW, &saved_mode);
  echo_off = 0;
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

}  // namespace

bool input_is_terminal() { return isatty(STDIN_FILENO) == 1; }

namespace terminal_echo {

bool turn_off() {
  termios mode{};
  if (isatty(STDIN_FILENO) != 1 || tcgetattr(STDIN_FILENO, &mode) != 0) return false;
  saved_mode = mode;
  saved_int = std::signal(SIGINT, restore_echo);
  saved_term = std::signal(SIGTERM, restore_echo);
  saved_quit = std::signal(SIGQUIT, restore_echo);
  mode.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL);
  mode.c_lflag |= ICANON;
  echo_off = 1;
  tcsetattr(STDIN_FILENO, TCSANOW, &mode);
  return true;
}

void turn_on() {
  tcsetattr(STDIN_FILENO, TCSANOW, &saved_mode);
  echo_off = 0;
  std::signal(SIGINT, saved_int);
  std::signal(SIGTERM, saved_term);
  std::signal(SIGQUIT, saved_quit);
}

}  // namespace terminal_echo

}  // namespace kolvameno::platform
