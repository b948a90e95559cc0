// Internal tables: lines of a fixed length in memory, numbered from 1 (ItCreate and the
// others of rfc32.h). What the library itself needs of them beyond rfc32.h is here.
#pragma once

#include <string>
#include <string_view>

#include "rfc32.h"

namespace rfc32 {

// Whether `table` is a table of this process that is not deleted.
bool table_alive(ItHandle table);

std::string_view table_name(ItHandle table);
unsigned int table_line_length(ItHandle table);

// All lines, one after the other.
std::string_view table_lines(ItHandle table);

// Appends a line (exactly line-length bytes); false for a table not alive.
bool append_line(ItHandle table, std::string_view line);

// Replaces all lines by `lines` (a whole number of lines).
bool replace_lines(ItHandle table, std::string_view lines);

}  // namespace rfc32
