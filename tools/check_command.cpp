#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "tools/commands.h"
#include "config/system_profile.h"
#include "tools/profile_display.h"

namespace kolvameno::tool {

int run_check(const CommandLine& line, ToolIo& io) {
  if (line.operands.size() != 1) {
    return bad_use(io, "check", line.operands.empty() ? "check needs the profile FILE"
                                                      : "check takes one FILE");
  }
  const std::string& path = line.operands.front();
  std::error_code error;
  if (std::filesystem::is_directory(path, error)) return refuse(io, path + " is a directory");
  // Text mode, as the sensor opens its profiles.
  std::FILE* opened = std::fopen(path.c_str(), "r");
  if (opened == nullptr) return refuse(io, "cannot open " + path + ": " + std::strerror(errno));
  platform::TextFile file(opened);

  const std::string name = base_name(path);
  SystemProfile profile;
  const MaybeFailure verdict = read_system_profile(file, kSingleRunPieceWidth, name, profile);
  print_profile(io.out, profile);
  if (verdict) {
    io.out << verdict->message << '\n';
    return kExitFailed;
  }
  io.out << "OK: the sensor accepts the profile " << name << '\n';
  return kExitOk;
}

}  // namespace kolvameno::tool
