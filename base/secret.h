// Texts that hold a secret (a password, a connect string carrying one).
#pragma once

#include <string>

namespace kolvameno {

// Overwrites the text before it is emptied, so that the secret does not linger in memory
// that is freed or reused.
inline void wipe(std::string& text) {
  volatile char* p = text.data();
  for (std::size_t i = 0; i < text.size(); ++i) p[i] = '\0';
  text.clear();
}

}  // namespace kolvameno
