// Loading the NetWeaver RFC SDK at run time: which library file, its functions, its release.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "rfclib/core/last_error.h"
#include "rfclib/nwrfc/sdk.h"

namespace rfc32::nwrfc {

// The SDK's library file: sapnwrfc.dll on Windows, libsapnwrfc.so elsewhere.
std::string sdk_file_name();

// Where the library is looked for, in this order: the file NwRfcLibrary names, when set;
// otherwise the file beside the executable (in `executable_directory`, when known), then the
// bare file name, which the platform looks for where it looks for libraries.
std::vector<std::string> sdk_candidates(const std::string& configured,
                                        const std::string& executable_directory);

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

// The SDK from the first candidate that loads, with every function the backend needs, of a
// release it supports. Nothing, with `failure` (key, status, message; no internal status),
// when there is none such: the library is missing or cannot be loaded, lacks a function, or
// is too old.
std::optional<Sdk> load_sdk_library(const std::string& configured_library, ErrorRecord& failure);

// The same, loaded once for the process: every later call has the first one's outcome.
const Sdk* load_sdk(const std::string& configured_library, ErrorRecord& failure);

}  // namespace rfc32::nwrfc
