// Loading the NetWeaver RFC SDK at run time: which library file, its functions, its release.
//
// The library's file is checked before the system's loader gets it (library_file_check.h),
// and the check, the load and RfcGetVersion are one job bounded by the logon's deadline
// (bounded_call.h): a load that does not end in time is given up and not tried again. Every
// message of a failure says what is wrong first and names the file after it, so that a text
// cut at its end (a line of the trace) keeps the reason.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "rfclib/core/last_error.h"
#include "rfclib/nwrfc/bounded_call.h"
#include "rfclib/nwrfc/sdk.h"

namespace rfc32::nwrfc {

// The SDK's library file: sapnwrfc.dll on Windows, libsapnwrfc.so elsewhere.
std::string sdk_file_name();

// Where the library is loaded from: the file NwRfcLibrary names, when set, taken below
// `executable_directory` unless it is a full path; otherwise sdk_file_name() there. Only
// where an administrator put it: never from the working directory, nor by a bare name that
// the platform would look for along a search path. Nothing, with `problem`, when there is no
// such place: the executable's directory is unknown, or (Windows) the path is relative to
// the current drive ("\sdk\sapnwrfc.dll") or a drive's current directory ("C:sapnwrfc.dll").
std::optional<std::string> sdk_path(const std::string& configured,
                                    const std::string& executable_directory,
                                    std::string& problem);

// The export names to try for a function, in order: its plain name; and where exports may be
// decorated (32-bit Windows, stdcall: "_Name@N", N the bytes of its arguments), that too.
std::vector<std::string> export_names(const std::string& name, unsigned int argument_bytes,
                                      bool decorated);

// The release RfcGetVersion reports: major 7500 for 7.50, 7210 for 7.21.
struct SdkRelease {
  unsigned int major = 0;
  unsigned int minor = 0;
  unsigned int patch_level = 0;
};
inline constexpr unsigned int kOldestMajor = 7210;  // 7.21, the oldest interface described

bool release_supported(const SdkRelease& release);
std::string release_text(const SdkRelease& release);  // "7.50 patch level 5"

// The SDK as loaded: its functions, its release and the file it came from.
struct LoadedSdk {
  Sdk functions;
  SdkRelease release;
  std::string path;
};

// The SDK from sdk_path(), its file checked, loaded, with every function the backend needs,
// of a release it supports, within `deadline`, on the library's thread. Nothing, with
// `failure` (key, status, message; no internal status), when there is none such: no place to
// load it from, the library is missing, refused by the check or the loader, lacks a
// function, or is too old; or the load does not end in time (it is left, and fails with the
// step it hangs in).
std::optional<LoadedSdk> load_sdk_within(const std::string& configured_library,
                                         const Deadline& deadline, ErrorRecord& failure);

// load_sdk_within() once for the process: every later call has the first one's outcome, at
// once, whatever its deadline.
const LoadedSdk* load_sdk(const std::string& configured_library, const Deadline& deadline,
                          ErrorRecord& failure);

}  // namespace rfc32::nwrfc
