// Finding and opening the profile named on the command line.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/platform/files.h"
#include "report/failure.h"

namespace kolvameno {

inline constexpr const char* kPathFile = "C:\\PRTG_Path.Txt";

// What start-up asks for.
struct ProfileRequest {
  std::string directory_part;  // of the profile argument, up to its last '\' (or empty)
  std::string profile_name;    // the base name (suffix and GLOBAL rules applied)
  // The monitoring host's way (PRTG mode, not a trial from a console): the profile must lie
  // in its custom-sensor directory. Otherwise it is opened where the command line names it.
  bool in_custom_sensor_directory = false;
  // The largest profile that is opened: a larger file counts as missing.
  std::uint64_t size_limit = platform::kTextFileLimit;
};

// A path the location tried to open, and whether it could.
struct ProfileAttempt {
  std::string path;
  bool opened = false;
};

// Where the profile was found, and the profile opened for reading.
struct LocatedProfile {
  std::string directory;  // ending in '\', or empty for the working directory
  std::string path;       // directory + profile name: the path it was opened under
  std::unique_ptr<platform::TextFile> file;
  // Every path tried, kPathFile among them, in order: what a trial shows.
  std::vector<ProfileAttempt> attempts;
};

// Locates and opens the profile of `request` into `out`. Returns the failure (Error 1002 or
// the invalid path usage) when it cannot; `out` then holds nothing open (after the invalid
// path usage, the directory and path where the profile was found), and the paths tried. The
// failure's reason names every directory that was tried, in order, or for the invalid path
// usage the directories that would have been accepted.
//
// In the custom-sensor directory: found through kPathFile or the standard directories; the
// directory part is not used, and a name holding '/' (which could lead out of that
// directory) is not found. Otherwise the profile is opened where the command line names it,
// and Error 1002 names that whole path.
MaybeFailure locate_profile(const ProfileRequest& request, LocatedProfile& out);

}  // namespace kolvameno
