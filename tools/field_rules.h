// What the sensor and its RFC library can use, beyond what a profile line can carry: the
// profile tool refuses a value that would make every check fail, warns of one that reaches
// PRTG's XML as it is, and hints at a file name that no check would find.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/system_profile.h"
#include "report/failure.h"

namespace kolvameno::tool {

// Why the sensor or the library cannot use `value` for `field`, or nothing. Client: three
// digits. Sysnr: two digits. Language: at most two characters (an ISO or an SAP code).
// Mode: R/2 or R/3. Hostname, Gwhost: no blank. Gwservice: a port (1 to 65535) or sapgwNN.
// Other fields take any value a profile line can carry.
MaybeFailure unusable_value(const ProfileField& field, std::string_view value);

// Warnings for texts that the sensor writes into its XML result as they are (the
// destination, the host name, the profile's file name) when they hold '&', '<' or an 8-bit
// character: PRTG cannot read a result that holds one, unless the strict PRTG mode is on.
std::vector<std::string> xml_warnings(const SystemProfile& profile, std::string_view file_name);

// A hint when no check would read a file of this base name by its profile name: one
// without the extension .P00 (the sensor adds it to a profile name without an extension),
// or GLOBAL.P00 (the profile name GLOBAL selects the global listing).
std::optional<std::string> hint_for_file_name(std::string_view file_name);

}  // namespace kolvameno::tool
