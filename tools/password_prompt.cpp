/*
 * Sets `password` only when a line was read and, on a terminal, repeated exactly; otherwise the
 * caller's string stays as it was. An empty line is accepted here.
 */
#include "tools/commands.h"

namespace kolvameno::tool {

MaybeFailure ask_password(ToolIo& io, std::string& password) {
  std::optional<std::string> given = io.read_password("Password: ");
  if (!given) return Failure{"no password given on standard input"};
  if (io.interactive) {
    const std::optional<std::string> again = io.read_password("Repeat the password: ");
    if (!again || *again != *given) return Failure{"the two passwords differ"};
  }
  password = std::move(*given);
  return std::nullopt;
}

}  // namespace kolvameno::tool
