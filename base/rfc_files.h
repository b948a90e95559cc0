// The files of the RFC library that the sensor (and its profile tool) and the library both
// know by these names. In a check's working directory: the sensor writes the library's
// configuration file and reads its trace, the library reads the one and writes the other.
#pragma once

#include <cstdint>

namespace kolvameno {

// The library's configuration file: the destinations that RfcOpenEx can name.
inline constexpr const char* kSapRfcIniName = "SapRfc.ini";

// A destination's own configuration file is this prefix and the destination ("SapRfc.PRD").
// The sensor copies it into SapRfc.ini before it opens; the library looks in it first.
inline constexpr const char* kDestinationFilePrefix = "SapRfc.";

// The largest per-destination file, and so the largest SapRfc.ini, that is copied or read.
// A larger one is refused, never read in part.
inline constexpr std::uint64_t kDestinationFileLimit = 8u << 20;

// The RFC trace file: the library appends an error block per failure, the sensor reads the
// last one's text after a failed check.
inline constexpr const char* kTraceFileName = "Dev_Rfc.Trc";

// The library's own settings, beside the running executable: the library reads them, the
// profile tool's trial tells whether they are there.
inline constexpr const char* kLibrarySettingsFileName = "Rfc32.cfg";

}  // namespace kolvameno
