// The system profile: the logon data of one SAP system.
#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "base/platform/files.h"
#include "base/secret.h"
#include "config/line_pieces.h"
#include "config/settings.h"
#include "report/failure.h"

namespace kolvameno {

struct SystemProfile {
  // The password goes with the profile, and with every copy of it (the open's, with the
  // overrides applied): none leaves its bytes behind in memory given back.
  ~SystemProfile() { wipe(password); }

  std::string extcompany;
  std::string destination;
  std::string client;
  std::string user;      // upper-cased
  std::string password;  // in clear, descrambled
  std::string language;
  std::string mode;
  std::string hostname;
  std::string sysnr;
  std::string gwhost;
  std::string gwservice;
};

// A labelled line of the profile: its 12-character label, the field it sets and the field's
// minimum length. The eleven fields in table order (Extcompany first, Gwservice last), the
// order of the completeness test.
struct ProfileField {
  const char* label;       // "Extcompany.:" ... "Gwservice..:"
  const char* name;        // the label without points and colon: "Extcompany"
  std::string SystemProfile::*field;
  std::size_t min_length;
};

inline constexpr std::size_t kProfileLabelLength = 12;
inline constexpr std::size_t kProfileValueStart = 13;  // behind the label and one separator
inline constexpr std::size_t kProfileValueLength = 60;

const std::array<ProfileField, 11>& profile_fields();

// The piece width of profile lines: the single run reads 99 characters at a time, the item
// run 199.
inline constexpr std::size_t kSingleRunPieceWidth = kShortPieceWidth;
inline constexpr std::size_t kItemRunPieceWidth = kLongPieceWidth;

// Reads the whole open profile into `profile` (which the caller passes empty), descrambling
// its password with `key` (the settings' PasswordKey), and tests it. A line counts when its
// first 12 characters are one of the labels; the 13th is skipped whatever it is; the value is
// the rest, cut to 60 characters; User is upper-cased (a to z); the last line of a label
// wins. A "Password...:" line is descrambled when it is read and sets Password only when it
// passes both tests; an empty value empties Password. The file is read to its end in any case.
// Returns the first failure in the order the sensor reports them (a password that does not
// descramble first, Errors 1004 and 1005, in line order; then user, password and the
// minimum lengths, Errors 1006, 1007 and 1003), each naming `profile_name`; nothing when the
// profile is complete. Each failure's reason names the label and the line it is about, or
// says that the profile has no such line ("Client.....: has 2 characters, at least 3 needed
// (line 3)"). A profile saved as UTF-16 is refused as a whole: Error 1006, with the reason
// "SAP1.P00 is saved as UTF-16; save it as ANSI" (Failure::unreadable_file). The single run
// reports the failure; the item run only marks the system failed.
MaybeFailure read_system_profile(platform::TextFile& file, std::size_t piece_width,
                                 const std::string& profile_name, const PasswordKey& key,
                                 SystemProfile& profile);

}  // namespace kolvameno
