/*
 * Turns a set of clear profile values into the text of a profile, or returns the first failure
 * met. Composition makes two passes over the same field table: the first tests the values and
 * scrambles the password, the second only joins labels and values, so no failure can arise once
 * text is being built. Callers can also run the value test and the password step on their own.
 */
#include "config/profile_writer.h"

#include <algorithm>

#include "config/password.h"

namespace kolvameno {

namespace {

constexpr std::size_t kMinPasswordLength = 2;

std::string count_text(std::size_t n) {
  return std::to_string(n) + (n == 1 ? " character" : " characters");
}

}  // namespace

MaybeFailure check_field_value(const ProfileField& field, std::string_view value) {
  const std::string name = field.name;
  // An empty value passes this test and the next; only a field minimum above zero refuses it.
  if (!std::all_of(value.begin(), value.end(), profile_can_carry)) {
    return Failure{name + " contains a character a profile line cannot carry "
                          "(a line break, NUL or Ctrl-Z)"};
  }
  if (value.size() > kProfileValueLength) {
    return Failure{name + " has " + count_text(value.size()) + "; a profile line holds at most " +
                   std::to_string(kProfileValueLength)};
  }
  if (value.size() < field.min_length) {
    return Failure{name + " has " + count_text(value.size()) + "; the sensor needs at least " +
                   std::to_string(field.min_length)};
  }
  return std::nullopt;
}

MaybeFailure store_password(std::string_view password, const PasswordKey& key,
                            std::string& stored) {
  if (password.size() < kMinPasswordLength) {
    return Failure{"the password has " + count_text(password.size()) +
                   "; the sensor needs at least " + std::to_string(kMinPasswordLength)};
  }
  if (password.size() > kMaxStoredPasswordLength) {
    return Failure{"the password has " + count_text(password.size()) +
                   "; a profile holds at most " + std::to_string(kMaxStoredPasswordLength)};
  }
  // The starting offset varies with the password, so that profiles use the whole key.
  unsigned start = 0;
  for (char c : password) start += static_cast<unsigned char>(c);
  // The length limits above keep the sum small (at most 16 * 255). For "AB" it is 65 + 66 = 131,
  // so the offsets run 1, 2, ... 9, 0. `stored` is assigned only on success and otherwise keeps
  // its old content.
  for (unsigned i = 0; i < static_cast<unsigned>(kPasswordKeyOffsets); ++i) {
    const auto offset = static_cast<int>((start + i) % static_cast<unsigned>(kPasswordKeyOffsets));
    if (std::optional<std::string> form = scramble_password(password, key, offset)) {
      stored = std::move(*form);
      return std::nullopt;
    }
  }
  return Failure{"the password key cannot carry this password at any key offset "
                 "(a stored character would be NUL, CR, LF or Ctrl-Z); choose another "
                 "password or another PasswordKey"};
}

MaybeFailure compose_profile(const SystemProfile& profile, const PasswordKey& key,
                             std::string& text) {
  text.clear();
  std::string stored_password;
  for (const ProfileField& f : profile_fields()) {
    // The member pointer singles out the password, whose clear text has its own length limits; its
    // stored form needs no further test, as scramble_password has already verified it.
    if (f.field == &SystemProfile::password) {
      if (MaybeFailure failure = store_password(profile.password, key, stored_password)) {
        return failure;
      }
    } else if (MaybeFailure failure = check_field_value(f, profile.*f.field)) {
      return failure;
    }
  }
  std::string composed;
  // Same table and order as the tests above, with the scrambled form in place of the clear
  // password.
  for (const ProfileField& f : profile_fields()) {
    composed.append(f.label).push_back(' ');
    composed.append(f.field == &SystemProfile::password ? stored_password : profile.*f.field);
    composed.push_back('\n');
  }
  text = std::move(composed);
  return std::nullopt;
}

}  // namespace kolvameno
