// Wiping texts that held a password, so that no copy of it outlives its use in memory.
#pragma once

#include <string>

namespace rfc32 {

// Overwrites every byte the string's buffer holds (also beyond its length) and empties it.
// The writes are not optimised away.
void wipe(std::string& text);
void wipe(std::u16string& text);

}  // namespace rfc32
