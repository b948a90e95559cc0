// The NetWeaver RFC SDK in words, for the NwRfc backend's description (RfcLibraryDescription,
// rfc32.h).
#pragma once

#include <string>

#include "rfclib/core/library_settings.h"

namespace rfc32::nwrfc {

// The SDK that `configured_library` (NwRfcLibrary) names, loaded (once for the process)
// within the logon's bound, connect timeout and call timeout together, as the first open
// would load it: lines, each ending in "\n".
//
//   NetWeaver RFC SDK: 7.50 patch level 12
//   Loaded from: /opt/kolvameno/libsapnwrfc.so
//
// or the one line of why it cannot be had, its reason first and the file after it:
//
//   NetWeaver RFC SDK not loaded: the file is 32-bit; this program is 64-bit (C:\...)
std::string describe_sdk(const std::string& configured_library, const Timeouts& timeouts);

}  // namespace rfc32::nwrfc
