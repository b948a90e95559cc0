// Finding and opening the profile named on the command line.
#pragma once

#include <memory>
#include <string>

#include "platform/files.h"
#include "report/failure.h"

namespace kolvameno {

inline constexpr const char* kPathFile = "C:\\PRTG_Path.Txt";

// Locates the profile from the directory part of the profile argument and
// run_state().profile_name, by the rules of run_state().output_mode; sets
// run_state().profile_directory and profile_path and opens the profile into `profile`.
// Returns the failure (Error 1002 or the invalid path usage) when it cannot.
MaybeFailure locate_profile(const std::string& directory_part,
                            std::unique_ptr<platform::TextFile>& profile);

}  // namespace kolvameno
