#include "tools/commands.h"
#include "config/profile_writer.h"

namespace kolvameno::tool {

int run_scramble(const CommandLine& line, ToolIo& io, const Settings& settings) {
  // The operand is not repeated: it may well be the password itself.
  if (!line.operands.empty()) {
    return bad_use(io, "scramble",
                   "scramble takes no operands (the password is read from standard input)");
  }
  std::string failure;
  const std::optional<std::string> password = ask_password(io, failure);
  if (!password) return refuse(io, failure);
  std::string stored;
  if (MaybeFailure refused = store_password(*password, settings.password_key, stored)) {
    return refuse(io, refused->message);
  }
  io.out << stored << '\n';
  return kExitOk;
}

}  // namespace kolvameno::tool
