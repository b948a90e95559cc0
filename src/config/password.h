// The password scheme of system profiles.
//
// A stored password is a text of 24 characters. Its first 4 characters, combined by
// exclusive or with key bytes 1 to 4, give four digits: check digit, key offset (0 to 9) and
// the password length (00 to 99). Its first 20 characters, combined with key bytes 1 + offset
// to 20 + offset, then put in the fixed reorder, give the password as its first `length`
// characters; the last digit of the sum of the codes of the reordered characters that occur
// in the check alphabet must equal the check digit.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "config/settings.h"

namespace kolvameno {

// The built-in key: the default of the PasswordKey setting.
const PasswordKey& built_in_password_key();

enum class PasswordVerdict {
  Ok,
  InvalidForm,  // not 24 characters, or a header that does not unscramble to four digits
  WrongCheck,   // the check digit does not match
};

struct DescrambledPassword {
  PasswordVerdict verdict = PasswordVerdict::Ok;
  std::string password;  // when Ok
};

// Turns a stored value back into the password (the reader's half of the scheme).
DescrambledPassword descramble_password(std::string_view stored, const PasswordKey& key);

// The stored form of `password` with the given key offset (0 to 9), or nothing when the
// scheme cannot hold it with this key and offset (too long, or a stored character the
// profile format cannot carry: NUL, CR, LF or Ctrl-Z). What it returns always descrambles
// to `password`.
std::optional<std::string> scramble_password(std::string_view password, const PasswordKey& key,
                                             int key_offset);

}  // namespace kolvameno
