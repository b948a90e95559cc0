// The output dialects of the sensor.
#pragma once

#include <optional>
#include <string_view>

namespace kolvameno {

// "EXEXML", "Mirvale" and "Lobrine" all write PRTG XML; "Dunmoric" writes statistic lines,
// "Ferrask" marked lines. The three PRTG modes differ only in how the profile is located.
enum class OutputMode { ExeXml, Mirvale, Dunmoric, Ferrask, Lobrine };

// The mode's own name as settings and messages spell it ("EXEXML", "Mirvale", ...).
std::string_view output_mode_name(OutputMode mode);

// The mode `name` names, in any letter case ("exexml" is "EXEXML"), or nothing.
std::optional<OutputMode> output_mode_from_name(std::string_view name);

}  // namespace kolvameno
