#include "tools/commands.h"
#include "config/profile_writer.h"

namespace kolvameno::tool {

int run_scramble(const CommandLine& line, ToolIo& io, const Settings& settings) {
  // The operand is not repeated: it may well be the password itself.
  if (!line.operands.empty()) {
    return bad_use(io, "scramble",
                   "scramble takes no operands (the password is read from standard input)");
  }
  std::string password;
  if (MaybeFailure failure = ask_password(io, password)) return refuse(io, failure->message);
  std::string stored;
  if (MaybeFailure refused = store_password(password, settings.password_key, stored)) {
    return refuse(io, refused->message);
  }
  io.out << stored << '\n';
  return kExitOk;
}

}  // namespace kolvameno::tool
