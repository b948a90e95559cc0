/*
 * Creates a profile file from the options of `new` and a password read from standard input.
 * run_new gathers the fields, refuses what it can, asks for the password, composes the text, and
 * has write_profile store it and read_back compare it with what was asked for. The order is
 * deliberate: nobody types a password for a run that its options or path already rule out, and the
 * file is not touched before the whole text is composed. Success is reported only after the
 * comparison.
 */
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "base/ascii.h"
#include "base/platform/files.h"
#include "base/platform/new_file.h"
#include "base/platform/regular_file.h"
#include "tools/commands.h"
#include "config/profile_writer.h"
#include "tools/field_rules.h"
#include "tools/profile_display.h"

namespace kolvameno::tool {

namespace {

// Writes `text` into the new file; on any failure the incomplete file is removed.
MaybeFailure write_profile(const std::string& path, const std::string& text, bool replace) {
  const platform::NewFile created = platform::create_new_text(path, replace);
  // run_new has looked for the file already, but one may have appeared while the password was
  // being typed.
  if (created.status == platform::NewFileStatus::Exists) {
    return Failure{path + " exists; give --force to replace it"};
  }
  if (created.status != platform::NewFileStatus::Created) {
    return Failure{"cannot create " + path + ": " + std::strerror(errno)};
  }
  const bool written = std::fwrite(text.data(), 1, text.size(), created.file) == text.size();
  // fwrite may only fill the buffer; the flush brings out errors such as a full disk while the
  // file is still open.
  const bool flushed = std::fflush(created.file) == 0;
  // Kept before fclose and remove, which may set errno themselves.
  const int write_error = errno;
  // Closed even after a failed write, since an open file cannot be removed on every platform.
  const bool closed = std::fclose(created.file) == 0;
  if (written && flushed && closed) return std::nullopt;
  std::remove(path.c_str());
  return Failure{"writing " + path + " failed (" + std::strerror(write_error) +
                 "); the incomplete file was removed"};
}

// Reads the written file back with the sensor's reader, as the single run would.
MaybeFailure read_back(const std::string& path, const SystemProfile& expected,
                       const PasswordKey& key) {
  std::FILE* opened = platform::open_regular_file(path, true, platform::kTextFileLimit).file;
  if (opened == nullptr) return Failure{"cannot read " + path + " back"};
  platform::TextFile file(opened, platform::kTextFileLimit);
  SystemProfile read;
  if (MaybeFailure failure =
          read_system_profile(file, kSingleRunPieceWidth, base_name(path), key, read)) {
    return Failure{"the profile written does not read back: " + failure->message};
  }
  // The user is expected back in capitals: monitor must read back as MONITOR. The other fields
  // must match exactly.
  SystemProfile as_read = expected;
  as_read.user = upper_cased(as_read.user);
  // The password is compared too, which proves its stored form with this key. The message names
  // the field but not its value, so the password is not shown.
  for (const ProfileField& f : profile_fields()) {
    if (read.*f.field != as_read.*f.field) {
      return Failure{"the profile written does not read back: " + std::string(f.name) +
                     " differs"};
    }
  }
  return std::nullopt;
}

}  // namespace

// Bad use, such as a missing option, returns through bad_use, and refusals and failures through
// refuse. Warnings and hints leave the exit code at kExitOk.
int run_new(const CommandLine& line, ToolIo& io, const Settings& settings) {
  if (line.operands.size() != 1) {
    return bad_use(io, "new", line.operands.empty() ? "new needs the profile FILE"
                                                    : "new takes one FILE");
  }
  const std::string& path = line.operands.front();
  const bool replace = line.flags.count("force") != 0;

  SystemProfile profile;
  std::string missing;
  for (const ProfileField& f : profile_fields()) {
    // The password is not looked up among the options; ask_password supplies it further down.
    if (f.field == &SystemProfile::password) continue;
    const auto value = line.values.find(field_option(f.name));
    // The loop goes on after a missing option, so one message names them all. An option given with
    // an empty value counts as present and is judged by the checks below.
    if (value == line.values.end()) {
      missing += (missing.empty() ? "--" : ", --") + field_option(f.name);
    } else {
      profile.*f.field = value->second;
    }
  }
  if (!missing.empty()) {
    return bad_use(io, "new", "missing " + missing + " (the sensor requires every field)");
  }
  // Everything that can be refused before the password is asked: what a profile line
  // cannot carry, then what the sensor or its library cannot use.
  for (const ProfileField& f : profile_fields()) {
    if (f.field == &SystemProfile::password) continue;
    if (MaybeFailure refused = check_field_value(f, profile.*f.field)) {
      return refuse(io, refused->message + "; nothing written");
    }
    if (MaybeFailure unusable = unusable_value(f, profile.*f.field)) {
      return refuse(io, unusable->message + "; nothing written");
    }
  }
  // With an error_code these calls do not throw; a path that cannot be examined counts as no match
  // here and is left for write_profile to report. A directory is refused even with --force.
  std::error_code error;
  if (std::filesystem::is_directory(path, error)) return refuse(io, path + " is a directory");
  if (!replace && std::filesystem::exists(path, error)) {
    return refuse(io, path + " exists; give --force to replace it");
  }

  if (MaybeFailure failure = ask_password(io, profile.password)) {
    return refuse(io, failure->message + "; nothing written");
  }

  std::string text;
  if (MaybeFailure refused = compose_profile(profile, settings.password_key, text)) {
    return refuse(io, refused->message + "; nothing written");
  }
  // The messages from here on no longer add "nothing written", since the file may have been
  // touched.
  if (MaybeFailure failure = write_profile(path, text, replace)) {
    return refuse(io, failure->message);
  }
  // This must be the key compose_profile was given, or the password would not read back as typed.
  if (MaybeFailure mismatch = read_back(path, profile, settings.password_key)) {
    return refuse(io, mismatch->message);
  }
  io.out << "Wrote the profile " << path << '\n';
  const std::string name = base_name(path);
  for (const std::string& warning : xml_warnings(profile, name)) {
    io.err << kToolName << ": warning: " << warning << '\n';
  }
  if (std::optional<std::string> hint = hint_for_file_name(name)) {
    io.err << kToolName << ": hint: " << *hint << '\n';
  }
  return kExitOk;
}

}  // namespace kolvameno::tool
