// The library's own settings: which backend carries out the operations, and how long it waits.
//
// Read once, at the first open of the process, from Rfc32.cfg beside the running executable:
// lines Key=Value (blanks around both allowed), blank lines and lines beginning with ';' or
// '#' ignored. Keys:
//   Backend           Simulator (the default: sapsim over the protocol of docs/protocol.md) or
//                     NwRfc (SAP's NetWeaver RFC SDK), in any letter case
//   NwRfcLibrary      the SDK library to load; default: sapnwrfc.dll / libsapnwrfc.so beside
//                     the executable, then wherever the platform looks for libraries
//   ConnectTimeoutMs  default 5000 } each a whole number of milliseconds from 1 to 60000
//   CallTimeoutMs     default 15000 }
// A missing file means the defaults. A file that cannot be read as such (an unknown key, a
// key given twice, a bad value) makes every open fail with its reason as the last error, so
// a mistake in it is seen, not silently replaced by defaults.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace rfc32 {

struct Timeouts {
  int connect_ms = 5000;  // the longest wait for a connection to be made
  int call_ms = 15000;    // the longest wait for any one answer (logon, call, logoff)
};

inline constexpr const char* kSettingsFileName = "Rfc32.cfg";
inline constexpr int kMaxTimeoutMs = 60000;

enum class BackendKind { Simulator, NwRfc };

// Everything Rfc32.cfg sets.
struct LibrarySettings {
  Timeouts timeouts;
  BackendKind backend = BackendKind::Simulator;
  std::string nwrfc_library;  // empty: the default places
};

// Reads a settings text; nothing, with `error` (naming the line), when it is not valid.
std::optional<LibrarySettings> parse_settings(std::string_view text, std::string& error);

// The settings in force: those of Rfc32.cfg (read at the first use), or of the overrides
// below. Nothing, with `error`, when the settings file is not valid.
std::optional<LibrarySettings> current_settings(std::string& error);

// For tests: these settings, or these timeouts with the other settings as they are, from
// now on, whatever the settings file says. A backend already chosen stays (forget_backend()).
void override_settings(const LibrarySettings& settings);
void override_timeouts(const Timeouts& timeouts);

}  // namespace rfc32
