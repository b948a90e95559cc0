// Opening and closing the RFC connection to the system a profile describes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "config/system_profile.h"
#include "rfc32.h"

namespace kolvameno {

// Opens the connection: RfcOpenEx with the connect string when the per-destination file
// "SapRfc." + destination lies in the working directory (it is first copied to
// "SapRfc.ini" and announced by a console line in every mode), otherwise RfcOpen with the
// open-option record. Host and system number can be overridden by ",HOST=" and ",NO=" in the
// parameter text. Returns 0 when no connection results.
RfcHandle open_connection(const SystemProfile& profile);

// The value of an override keyword (",HOST=" or ",NO=") as the user typed it, up to the
// next comma or blank; empty when the keyword stands without a value. Nothing when the
// keyword is absent.
std::optional<std::string> connection_override(std::string_view keyword);

}  // namespace kolvameno
