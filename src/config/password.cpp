#include "config/password.h"

#include <algorithm>

#include "base/ascii.h"
#include "base/secret.h"

namespace kolvameno {

namespace {

constexpr std::size_t kHeaderLength = 4;
constexpr std::size_t kFreeStart = kPasswordBodyLength;  // the last 4 stored characters
constexpr char kCtrlZ = '\x1A';

// Bytes 1 to 13 lie in 0xA0-0xAF (high bit set, bits 4 to 6 shared); bytes 14 to 29 have
// the high bit set; bytes 30 to 32 are never used by the scheme (the highest offset reaches
// byte 29) but must not be zero either.
constexpr PasswordKey kBuiltInKey = {
    0xA7, 0xA2, 0xAD, 0xA9, 0xA4, 0xAB, 0xA1, 0xAE, 0xA5, 0xA3, 0xAC,
    0xA8, 0xA6, 0xC3, 0x9E, 0xF1, 0x8B, 0xD6, 0xE4, 0x97, 0xBA, 0xCD,
    0x85, 0xF8, 0x92, 0xDB, 0xE9, 0x8F, 0xB4, 0x9C, 0xC7, 0xEB,
};

// New positions 0 to 15 take the old positions 4 to 19, new positions 16 to 19 the header.
constexpr std::array<std::uint8_t, kPasswordBodyLength> kReorder = {
    11, 6, 18, 4, 14, 9, 19, 7, 13, 5, 16, 10, 8, 17, 12, 15, 2, 0, 3, 1,
};

// Letters and a few punctuation marks; nothing in 0x30-0x3F (digits and ":;<=>?") and
// nothing above 0x7F, where a header character lands after the body step.
constexpr std::string_view kCheckAlphabet =
    "KqTzAeWmHsBxNgDoLuFiRcYvJpMaEkSwGtQbZhPnIrCfVyOdUlXj!#$%&*+-./@";
static_assert(kCheckAlphabet.size() == 63);

// Filler characters for the places behind a short password.
constexpr std::string_view kFillerCharacters =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";

char xor_char(char c, std::uint8_t k) {
  return static_cast<char>(static_cast<unsigned char>(c) ^ k);
}

bool counts_toward_check(char c) {
  return c != '\0' && kCheckAlphabet.find(c) != std::string_view::npos;
}

int check_sum_digit(const std::array<char, kPasswordBodyLength>& reordered) {
  unsigned sum = 0;
  for (char c : reordered) {
    if (counts_toward_check(c)) sum += static_cast<unsigned char>(c);
  }
  return static_cast<int>(sum % 10);
}

// A deterministic choice among the filler characters, starting at `seed`, of the first one
// that key byte `k` turns into a character a profile line can carry.
std::optional<char> filler(unsigned seed, std::uint8_t k) {
  for (std::size_t i = 0; i < kFillerCharacters.size(); ++i) {
    const char c = kFillerCharacters[(seed + i) % kFillerCharacters.size()];
    if (profile_can_carry(xor_char(c, k))) return c;
  }
  return std::nullopt;
}

}  // namespace

const PasswordKey& built_in_password_key() { return kBuiltInKey; }

const std::array<std::uint8_t, kPasswordBodyLength>& password_reorder() { return kReorder; }

std::string_view password_check_alphabet() { return kCheckAlphabet; }

bool profile_can_carry(char c) { return c != '\0' && c != '\r' && c != '\n' && c != kCtrlZ; }

DescrambledPassword descramble_password(std::string_view stored, const PasswordKey& key) {
  DescrambledPassword result;
  if (stored.size() != kStoredPasswordLength) {
    result.verdict = PasswordVerdict::InvalidForm;
    return result;
  }
  std::array<char, kHeaderLength> header{};
  for (std::size_t n = 0; n < kHeaderLength; ++n) {
    header[n] = xor_char(stored[n], key[n]);
    if (!is_digit(header[n])) {
      result.verdict = PasswordVerdict::InvalidForm;
      return result;
    }
  }
  const auto offset = static_cast<std::size_t>(header[1] - '0');
  const auto length = static_cast<std::size_t>((header[2] - '0') * 10 + (header[3] - '0'));

  // Both hold the password's characters: wiped before the password leaves.
  std::array<char, kPasswordBodyLength> body{};
  for (std::size_t n = 0; n < kPasswordBodyLength; ++n) body[n] = xor_char(stored[n], key[n + offset]);
  std::array<char, kPasswordBodyLength> reordered{};
  for (std::size_t j = 0; j < kPasswordBodyLength; ++j) reordered[j] = body[kReorder[j]];

  if (check_sum_digit(reordered) != header[0] - '0') {
    result.verdict = PasswordVerdict::WrongCheck;
  } else {
    // The password is a text: a NUL among its characters ends it, so it is never handed on
    // longer than the logon would see it (and a shortened one fails the minimum length).
    const std::string_view characters(reordered.data(), std::min(length, kPasswordBodyLength));
    result.password.assign(characters.substr(0, characters.find('\0')));
  }
  wipe_bytes(body.data(), body.size());
  wipe_bytes(reordered.data(), reordered.size());
  return result;
}

std::optional<std::string> scramble_password(std::string_view password, const PasswordKey& key,
                                             int key_offset) {
  if (key_offset < 0 || key_offset >= kPasswordKeyOffsets) return std::nullopt;
  if (password.size() > kMaxStoredPasswordLength) return std::nullopt;
  const auto offset = static_cast<std::size_t>(key_offset);
  const std::size_t length = password.size();

  unsigned seed = static_cast<unsigned>(length * 5);
  for (char c : password) seed += static_cast<unsigned char>(c);

  // Body places in the new order: the password, then filler up to place 16.
  std::array<char, kPasswordBodyLength> reordered{};
  std::copy(password.begin(), password.end(), reordered.begin());
  for (std::size_t j = length; j < kMaxStoredPasswordLength; ++j) {
    const std::optional<char> c =
        filler(seed + static_cast<unsigned>(j * 7), key[kReorder[j] + offset]);
    if (!c) return std::nullopt;
    reordered[j] = *c;
  }

  std::string stored(kStoredPasswordLength, '\0');
  for (std::size_t i = kFreeStart; i < kStoredPasswordLength; ++i) {
    stored[i] = kFillerCharacters[(seed + i * 11) % kFillerCharacters.size()];
  }
  for (std::size_t j = 0; j < kMaxStoredPasswordLength; ++j) {
    const std::size_t old_position = kReorder[j];
    stored[old_position] = xor_char(reordered[j], key[old_position + offset]);
  }

  // With the built-in key the header places never count toward the check sum, so the first
  // check digit that matches is the only one; a site's key may let the header feed back into
  // the sum, and then each digit is tried in turn.
  for (int check = 0; check < 10; ++check) {
    const std::array<char, kHeaderLength> header = {
        static_cast<char>('0' + check), static_cast<char>('0' + key_offset),
        static_cast<char>('0' + length / 10), static_cast<char>('0' + length % 10)};
    for (std::size_t n = 0; n < kHeaderLength; ++n) stored[n] = xor_char(header[n], key[n]);
    for (std::size_t j = kMaxStoredPasswordLength; j < kPasswordBodyLength; ++j) {
      reordered[j] = xor_char(stored[kReorder[j]], key[kReorder[j] + offset]);
    }
    if (check_sum_digit(reordered) != check) continue;
    if (!std::all_of(stored.begin(), stored.end(), profile_can_carry)) continue;
    const DescrambledPassword back = descramble_password(stored, key);
    if (back.verdict == PasswordVerdict::Ok && back.password == password) return stored;
  }
  return std::nullopt;
}

}  // namespace kolvameno
