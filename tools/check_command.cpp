#include <cstdio>
#include <filesystem>

#include "base/platform/regular_file.h"
#include "tools/commands.h"
#include "config/settings.h"
#include "config/system_profile.h"
#include "tools/profile_display.h"
#include "report/messages.h"

namespace kolvameno::tool {

namespace {

// Which key the check descrambled with, in words.
std::string key_source(const CommandLine& line, const PasswordKey& key) {
  if (key == built_in_password_key()) return "the built-in key";
  const auto config = line.values.find("config");
  return "the PasswordKey of " + (config != line.values.end()
                                      ? config->second
                                      : std::string("the Kolvameno.cfg beside ") + kToolName);
}

}  // namespace

int run_check(const CommandLine& line, ToolIo& io, const Settings& settings) {
  if (line.operands.size() != 1) {
    return bad_use(io, "check", line.operands.empty() ? "check needs the profile FILE"
                                                      : "check takes one FILE");
  }
  const std::string& path = line.operands.front();
  std::error_code error;
  if (std::filesystem::is_directory(path, error)) return refuse(io, path + " is a directory");
  // Text mode, and only a regular file within the bound, as the sensor opens its profiles.
  const platform::OpenedFile opened =
      platform::open_regular_file(path, true, platform::kTextFileLimit);
  if (opened.file == nullptr) {
    return refuse(io, "cannot open " + path + ": it " +
                          platform::refusal_text(opened.refusal, platform::kTextFileLimit,
                                                 opened.error_code));
  }
  platform::TextFile file(opened.file, platform::kTextFileLimit);

  const std::string name = base_name(path);
  SystemProfile profile;
  const MaybeFailure verdict =
      read_system_profile(file, kSingleRunPieceWidth, name, settings.password_key, profile);
  print_profile(io.out, profile);
  if (verdict) {
    io.out << verdict->message << '\n';
    // What the strict mode adds to the sensor's message: the line and why.
    if (!verdict->reason.empty()) io.out << "Reason: " << verdict->reason << '\n';
    // A password that does not descramble is what a profile written under another key
    // gives; nothing else in the file tells.
    if (verdict->message == msg::invalid_password(name) ||
        verdict->message == msg::wrong_password(name)) {
      io.out << "Hint: the password does not descramble with "
             << key_source(line, settings.password_key)
             << ". A profile written under another PasswordKey reads so: check it with\n"
                "--config naming the Kolvameno.cfg it was written with, or write it anew.\n";
    }
    return kExitFailed;
  }
  io.out << "OK: the sensor accepts the profile " << name << '\n';
  return kExitOk;
}

}  // namespace kolvameno::tool
