// Writing system profiles: the profile tool's half of the profile format.
//
// The sensor never writes a profile; the profile tool does, and what it writes must read
// back through read_system_profile exactly as given (User aside, which the reader
// upper-cases). So the writer refuses what the reader would change or the sensor would
// refuse, and writes nothing then.
#pragma once

#include <string>
#include <string_view>

#include "config/settings.h"
#include "config/system_profile.h"
#include "report/failure.h"

namespace kolvameno {

// Tests a clear value for a field other than Password: at least the field's minimum length,
// at most 60 characters, and no character a profile line cannot carry (NUL, CR, LF,
// Ctrl-Z). The failure's message names the field ("Client has 2 characters; ...").
MaybeFailure check_field_value(const ProfileField& field, std::string_view value);

// The stored form of `password` with `key`: 2 to 16 characters, at the first key offset that
// can carry it (trying all ten, starting at one the password chooses). A failure says why.
MaybeFailure store_password(std::string_view password, const PasswordKey& key,
                            std::string& stored);

// The text of a profile for the clear values of `profile`: the eleven labelled lines in
// table order, each label, one blank and the value, ending in "\n" (the file is written in
// text mode, so on Windows with CR LF). The password is stored with `key`. Every value is
// tested first; on a failure `text` is left empty.
MaybeFailure compose_profile(const SystemProfile& profile, const PasswordKey& key,
                             std::string& text);

}  // namespace kolvameno
