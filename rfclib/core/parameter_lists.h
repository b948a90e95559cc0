// The parameter and table lists of RfcCall and RfcReceive, as both backends read them.
#pragma once

#include <cstddef>
#include <string>

#include "rfc32.h"

namespace rfc32 {

// A list longer than this has lost its terminating entry.
inline constexpr std::size_t kMaxListEntries = 10000;

// The name of a list entry: `length` 0 means the name is terminated; otherwise it is at most
// `length` characters long.
std::string name_of(const char* name, unsigned int length);

// Misuse of a call (an unknown handle, a bad list): the last error, no trace; RFC_FAILURE.
int refuse_call(const char* operation, const std::string& message);

}  // namespace rfc32
