// Reading a secret from standard input.
//
// When standard input is a terminal (a console on Windows) the secret is typed without echo;
// otherwise it is the next line of standard input, so that scripts can pipe it in.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kolvameno::platform {

// Whether standard input is a terminal.
bool input_is_terminal();

// The longest secret line kept; a longer line is returned cut to one character more, so the
// caller can refuse it as too long without holding an unbounded line.
inline constexpr std::size_t kSecretLineLimit = 1024;

// Reads one line from standard input without its line end (LF, or CR LF). On a terminal
// `prompt` is written to standard error first and the typed characters are not echoed; the
// echo is restored afterwards, also when the program is interrupted meanwhile. Nothing at
// the end of the input (an empty input, or Ctrl-D / Ctrl-Z before any line).
std::optional<std::string> read_secret_line(std::string_view prompt);

}  // namespace kolvameno::platform
