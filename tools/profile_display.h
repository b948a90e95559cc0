// How the tool shows a profile: its fields in quotes, the password masked.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "config/system_profile.h"

namespace kolvameno::tool {

// The value in double quotes, so that blanks at its ends show; control characters, the
// quote and the backslash escaped (\xNN, \", \\), other characters as they are.
std::string shown_value(std::string_view value);

// One line per field, "Label...: " and the quoted value; the password shows as ******** when
// it is set, whatever its length, and as "" when it is empty.
void print_profile(std::ostream& out, const SystemProfile& profile);

// The base name of a path: what follows its last '/' or '\'.
std::string base_name(const std::string& path);

}  // namespace kolvameno::tool
