// The library's own settings: which backend carries out the operations, and how long it waits.
//
// Read once, at the first open of the process, from Rfc32.cfg beside the running executable:
// lines Key=Value (blanks around both allowed), blank lines and lines beginning with ';' or
// '#' ignored, a UTF-8 byte-order mark in front skipped, a file saved as UTF-16 refused.
// Keys, in any letter case:
//   Backend           Simulator (the default: sapsim over the protocol of docs/protocol.md) or
//                     NwRfc (SAP's NetWeaver RFC SDK), in any letter case
//   NwRfcLibrary      the SDK library to load: a full path, or one relative to the
//                     executable's directory; default: sapnwrfc.dll / libsapnwrfc.so beside
//                     the executable (never the working directory or a search path)
//   ConnectTimeoutMs  default 5000, at most 10000 } whole numbers of milliseconds from 1
//   CallTimeoutMs     default and at most 15000   }
// A missing file means the defaults. A file that cannot be read whole (no regular file,
// larger than kSettingsFileLimit) or not as settings (an unknown key, a key given twice, a
// bad value) makes every open fail with its reason as the last error, so a mistake in it is
// seen, not silently replaced by defaults or read in part.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/platform/installation.h"
#include "base/rfc_files.h"

namespace rfc32 {

struct Timeouts {
  int connect_ms = 5000;  // the longest wait for a connection to be made
  int call_ms = 15000;    // the longest wait for any one answer (logon, call, logoff)
};

inline constexpr const char* kSettingsFileName = kolvameno::kLibrarySettingsFileName;
// The settings file is read whole or not at all; one larger than this is refused.
inline constexpr std::uint64_t kSettingsFileLimit = 64u << 10;
// The largest values accepted. A check waits at most once for a connection and three times
// for an answer (logon, call, logoff), so the worst case of one check is
// kMaxConnectTimeoutMs + 3 * kMaxCallTimeoutMs = 55 s: under the 60 s that PRTG gives a
// custom sensor by default, whatever the settings say.
inline constexpr int kMaxConnectTimeoutMs = 10000;
inline constexpr int kMaxCallTimeoutMs = 15000;

enum class BackendKind { Simulator, NwRfc };

// Everything Rfc32.cfg sets.
struct LibrarySettings {
  Timeouts timeouts;
  BackendKind backend = BackendKind::Simulator;
  std::string nwrfc_library;  // empty: the default places
};

// Reads a settings text; nothing, with `error` (naming the line), when it is not valid.
std::optional<LibrarySettings> parse_settings(std::string_view text, std::string& error);

// The settings a settings file gives, as read_installation_file() found it: the defaults
// when it is absent; nothing, with `error` ("Rfc32.cfg ..."), when it cannot be read whole or
// is not valid.
std::optional<LibrarySettings> settings_from_file(
    const kolvameno::platform::InstallationFile& file, std::string& error);

// The settings in force: those of Rfc32.cfg (read at the first use), or of the overrides
// below. Nothing, with `error`, when the settings file is not valid.
std::optional<LibrarySettings> current_settings(std::string& error);

// For tests: these settings, or these timeouts with the other settings as they are, from
// now on, whatever the settings file says. A backend already chosen stays (reset_backend()).
void override_settings(const LibrarySettings& settings);
void override_timeouts(const Timeouts& timeouts);

}  // namespace rfc32
