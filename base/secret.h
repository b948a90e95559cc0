// Texts that hold a secret (a password, a connect string carrying one).
#pragma once

#include <cstddef>
#include <string>

namespace kolvameno {

// Overwrites every unit of the text's buffer, also beyond its length (a string made shorter,
// or moved from, may keep old characters there), and empties it, so that the secret does not
// linger in memory that is freed or reused. The writes are not optimised away. For std::string
// and std::u16string (the SDK's texts) alike.
template <typename Char>
void wipe(std::basic_string<Char>& text) {
  text.resize(text.capacity());
  volatile Char* unit = text.data();
  for (std::size_t i = 0; i < text.size(); ++i) unit[i] = Char();
  text.clear();
}

}  // namespace kolvameno
