// Finding and opening the profile named on the command line.
#pragma once

#include <memory>
#include <string>

#include "base/platform/files.h"
#include "report/failure.h"

namespace kolvameno {

inline constexpr const char* kPathFile = "C:\\PRTG_Path.Txt";

// Locates the profile from the directory part of the profile argument and
// run_state().profile_name, by the rules of run_state().output_mode; sets
// run_state().profile_directory and profile_path and opens the profile into `profile`.
// Returns the failure (Error 1002 or the invalid path usage) when it cannot.
//
// Output mode EXEXML: the profile must lie in the monitoring host's custom-sensor directory
// (found through kPathFile or the standard directories); the directory part is not used, and
// a name holding '/' (which could lead out of that directory) is not found. With a '@' in
// the parameter text (a trial from a console) and in every other mode, the profile is opened
// where the command line names it, and Error 1002 names that whole path.
MaybeFailure locate_profile(const std::string& directory_part,
                            std::unique_ptr<platform::TextFile>& profile);

}  // namespace kolvameno
