// The one rule between the library's 8-bit texts and the SDK's 16-bit units: Latin-1. Every
// byte is the character of the same number (so every 8-bit text goes over unchanged and
// comes back unchanged); a character beyond Latin-1 cannot come back and becomes '?', one
// '?' for a character written as two units (a surrogate pair).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "rfclib/nwrfc/sdk.h"

namespace rfc32::nwrfc {

std::u16string to_sap(std::string_view text);
// The same into `units`, in place: a password widened so leaves no copy in a temporary.
void to_sap(std::string_view text, std::u16string& units);

// `count` units as 8-bit text.
std::string from_sap(const SapUc* units, std::size_t count);

// The same into `out`, which holds `count` bytes: the text, then blanks where a character of
// two units came back as one '?'.
void from_sap_into(const SapUc* units, std::size_t count, char* out);

// A terminated text in a field of `capacity` units, read no further than the field.
std::string from_sap_field(const SapUc* field, std::size_t capacity);

// Copies `text` into a field of `capacity` units, cut so that its terminator fits.
void put_sap_field(SapUc* field, std::size_t capacity, std::string_view text);

}  // namespace rfc32::nwrfc
