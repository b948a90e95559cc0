// Placeholder until the password scheme is built.
#include "config/password.h"

namespace kolvameno {

const PasswordKey& built_in_password_key() {
  static const PasswordKey key = [] {
    PasswordKey k{};
    k.fill(0x5A);
    return k;
  }();
  return key;
}

DescrambledPassword descramble_password(std::string_view, const PasswordKey&) {
  return {PasswordVerdict::InvalidForm, {}};
}

std::optional<std::string> scramble_password(std::string_view, const PasswordKey&, int) {
  return std::nullopt;
}

}  // namespace kolvameno
