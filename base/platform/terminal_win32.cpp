// The terminal of terminal.h on Windows: the console's input mode, and the console events
// that would end the program while the echo is off.
#include <windows.h>

#include "base/platform/terminal.h"
#include "base/platform/terminal_echo.h"

namespace kolvameno::platform {

namespace {

HANDLE input_handle() { return GetStdHandle(STD_INPUT_HANDLE); }

DWORD saved_mode = 0;
volatile LONG echo_off = 0;

// Ctrl-C and Ctrl-Break while the echo is off: give the console its echo back, then let the
// default handling end the process.
BOOL WINAPI restore_echo(DWORD) {
  if (InterlockedExchange(&echo_off, 0) != 0) SetConsoleMode(input_handle(), saved_mode);
  return FALSE;
}

}  // namespace

bool input_is_terminal() {
  DWORD mode = 0;
  return GetConsoleMode(input_handle(), &mode) != 0;
}

namespace terminal_echo {

bool turn_off() {
  const HANDLE handle = input_handle();
  DWORD mode = 0;
  if (GetConsoleMode(handle, &mode) == 0) return false;
  saved_mode = mode;
  SetConsoleCtrlHandler(restore_echo, TRUE);
  InterlockedExchange(&echo_off, 1);
  SetConsoleMode(handle, mode & ~static_cast<DWORD>(ENABLE_ECHO_INPUT));
  return true;
}

void turn_on() {
  if (InterlockedExchange(&echo_off, 0) != 0) SetConsoleMode(input_handle(), saved_mode);
  SetConsoleCtrlHandler(restore_echo, FALSE);
}

}  // namespace terminal_echo

}  // namespace kolvameno::platform
