#include "tools/commands.h"

namespace kolvameno::tool {

std::optional<std::string> ask_password(ToolIo& io, std::string& failure) {
  std::optional<std::string> password = io.read_password("Password: ");
  if (!password) {
    failure = "no password given on standard input";
    return std::nullopt;
  }
  if (io.interactive) {
    const std::optional<std::string> again = io.read_password("Repeat the password: ");
    if (!again || *again != *password) {
      failure = "the two passwords differ";
      return std::nullopt;
    }
  }
  return password;
}

}  // namespace kolvameno::tool
