// The password scheme of system profiles.
//
// A stored password is a text of 24 characters. Its first 4 characters, combined by
// exclusive or with key bytes 1 to 4, give four digits: check digit, key offset (0 to 9) and
// the password length (00 to 99). Its first 20 characters, combined with key bytes 1 + offset
// to 20 + offset, then put in the fixed reorder, give the password as its first `length`
// characters (all 20 when the length is larger); the last digit of the sum of the codes of
// the reordered characters that occur in the check alphabet must equal the check digit. The
// last 4 stored characters carry nothing.
//
// How the constants fit together (tests verify each point):
// - The reorder puts the 4 header positions (old 1 to 4) at new positions 17 to 20, behind
//   the longest password the writer stores (16), so a header never takes a password place.
// - After the body step a header position holds digit ^ key[n] ^ key[n + offset]. The
//   built-in key bytes 1 to 13 share bits 4 to 6, so that character stays in 0x30-0x3F or
//   0xB0-0xBF, and the check alphabet has no character there: the header never counts
//   toward the check sum, and the writer computes the check digit directly.
// - The built-in key bytes 1 to 29 (all the scheme uses) have the high bit set, so a
//   printable-ASCII password never gives a stored NUL, CR, LF or Ctrl-Z, the characters a
//   profile line cannot carry.
// A site's own PasswordKey need not have these properties; scramble_password verifies what
// it makes and says when a key and offset cannot carry a password.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/secret.h"
#include "config/settings.h"

namespace kolvameno {

inline constexpr std::size_t kStoredPasswordLength = 24;
inline constexpr std::size_t kPasswordBodyLength = 20;
inline constexpr int kPasswordKeyOffsets = 10;  // offsets 0 to 9
// The longest password the writer stores: the body places in front of the header's.
inline constexpr std::size_t kMaxStoredPasswordLength = 16;

// The built-in key: the default of the PasswordKey setting.
const PasswordKey& built_in_password_key();

// The reorder: new position j (0-based) takes the character of old position reorder[j]
// (0-based). A permutation of 0 to 19.
const std::array<std::uint8_t, kPasswordBodyLength>& password_reorder();

// The 63 characters that count toward the check sum.
std::string_view password_check_alphabet();

enum class PasswordVerdict {
  Ok,
  InvalidForm,  // not 24 characters, or a header that does not unscramble to four digits
  WrongCheck,   // the check digit does not match
};

struct DescrambledPassword {
  // A password moved out of it leaves its old bytes here (a short text's own buffer): they
  // are wiped when it goes.
  ~DescrambledPassword() { wipe(password); }

  PasswordVerdict verdict = PasswordVerdict::Ok;
  std::string password;  // when Ok
};

// Turns a stored value back into the password (the reader's half of the scheme). Every
// buffer of the work that held the password is wiped before it returns.
DescrambledPassword descramble_password(std::string_view stored, const PasswordKey& key);

// Whether a profile line can carry `c` unchanged through text-mode reading: not NUL, CR,
// LF or Ctrl-Z.
bool profile_can_carry(char c);

// The stored form of `password` with the given key offset (0 to 9), or nothing when the
// scheme cannot hold it with this key and offset (longer than 16, an offset out of range, or
// a stored character the profile format cannot carry). What it returns is always 24
// characters that descramble to `password`: it is verified before it is returned. The
// free characters are chosen deterministically, so the same input gives the same form.
std::optional<std::string> scramble_password(std::string_view password, const PasswordKey& key,
                                             int key_offset);

}  // namespace kolvameno
