// The echo of a terminal on standard input, turned off while a secret is typed: one file per
// platform (terminal_posix.cpp, terminal_win32.cpp) for terminal.cpp. Internal to the
// platform layer: the rest of the house uses terminal.h.
#pragma once

namespace kolvameno::platform::terminal_echo {

// When standard input is a terminal (a console on Windows): keeps its mode, lets an
// interrupt give the echo back before it ends the process, and turns the echo off at once,
// without discarding what was typed ahead. False, with nothing changed, for any other input.
bool turn_off();

// Gives the terminal its kept mode back and the interrupts their former handling.
void turn_on();

}  // namespace kolvameno::platform::terminal_echo
