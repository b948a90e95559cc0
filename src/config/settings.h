// Installation settings: the optional file Kolvameno.cfg beside the executable.
//
// Lines "Key=Value"; blank lines and lines starting with ';' or '#' are ignored. Keys:
//   OutputMode   EXEXML, Mirvale, Dunmoric, Ferrask or Lobrine (default EXEXML)
//   PasswordKey  the 32 key bytes of the password scheme as 64 hex digits, none of them zero
//                (default: the built-in key)
//   Strict       Yes or No (default No): the strict PRTG mode (report/report.h)
//   Drive.C ... Drive.Z   POSIX only (accepted and ignored on Windows): the directory that
//                stands for that drive (default Drive.C=/)
// Keys, output modes and Yes/No are read in any letter case. A malformed line, an unknown or
// repeated key (also in another letter case) or a bad value is a Failure, never a silent
// default.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "report/failure.h"
#include "report/output_mode.h"

namespace kolvameno {

inline constexpr const char* kSettingsFileName = "Kolvameno.cfg";
// A settings file holds a few lines; one larger than this is refused (Error 1090).
inline constexpr std::uint64_t kSettingsFileLimit = 1u << 20;

using PasswordKey = std::array<std::uint8_t, 32>;

// The built-in key of the password scheme (config/password.h): the default of PasswordKey.
const PasswordKey& built_in_password_key();

// A default-constructed Settings holds the defaults.
struct Settings {
  OutputMode output_mode = OutputMode::ExeXml;
  PasswordKey password_key = built_in_password_key();  // unless the file sets one
  bool strict = false;  // Strict=Yes
  // Drive directories by letter (index 0 = A:); empty for a drive without one.
  std::array<std::string, 26> drives{"", "", "/"};
};

// Parses settings text over the defaults into `out`; `out` is left alone on failure. Lines
// may end in LF or CR LF. Keys are those above in any letter case; values lose the blanks
// around them. A Drive.X value must be an absolute POSIX directory where paths are mapped;
// on Windows the line is accepted and its value ignored. A UTF-8 byte-order mark in front is
// skipped; a text saved as UTF-16 is Error 1090, with the reason (Failure::unreadable_file).
// The messages name the file as `file_name`.
MaybeFailure parse_settings(std::string_view text, Settings& out,
                            std::string_view file_name = kSettingsFileName);

// Whether settings text asks for the strict mode (a valid Strict=Yes line), read even when
// another line is wrong: the error document of such a file is written in that mode too.
bool asks_for_strict(std::string_view text);

// Reads Kolvameno.cfg from the executable's directory (absent: the defaults) into `out` and
// hands its drive directories to the platform layer. A file that exists but cannot be read
// (no regular file, or past kSettingsFileLimit) is Error 1090. On failure `out` holds the
// defaults but for the strict mode the file asks for (asks_for_strict), in which the error
// document that reports the file is written.
MaybeFailure load_settings(Settings& out);

// Hands the drive directories of `settings` to the platform layer, which keeps them for the
// process (base/platform/files.h).
void apply_drive_directories(const Settings& settings);

}  // namespace kolvameno
