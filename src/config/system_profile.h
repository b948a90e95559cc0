// The system profile: the logon data of one SAP system.
#pragma once

#include <string>

#include "config/settings.h"
#include "platform/files.h"
#include "report/failure.h"

namespace kolvameno {

struct SystemProfile {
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

// The piece width of profile lines: the single run reads 99 characters at a time, the item
// run 199.
inline constexpr std::size_t kSingleRunPieceWidth = 99;
inline constexpr std::size_t kItemRunPieceWidth = 199;

// Reads the whole open profile into `profile` (which the caller passes empty) with the key
// of the settings, and tests it. Returns the first failure in the order the sensor reports
// them (a password that does not descramble first, Errors 1004 and 1005, then user,
// password and the minimum lengths, Errors 1006, 1007 and 1003), each naming
// `profile_name`; nothing when the profile is complete.
MaybeFailure read_system_profile(platform::TextFile& file, std::size_t piece_width,
                                 const std::string& profile_name, SystemProfile& profile);

}  // namespace kolvameno
