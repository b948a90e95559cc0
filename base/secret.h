// Texts that hold a secret (a password, a connect string carrying one).
#pragma once

#include <cstddef>
#include <string>

#include "base/platform/vector_registers.h"

namespace kolvameno {

// Overwrites `size` bytes at `bytes` with zeros; the writes are not optimised away. The
// vector registers of the calling thread are wiped too: the copies that made the buffer left
// its bytes there, and a save of the registers would write them to the stack
// (base/platform/vector_registers.h). A thread that copies a secret wipes it itself.
inline void wipe_bytes(void* bytes, std::size_t size) {
  volatile unsigned char* byte = static_cast<unsigned char*>(bytes);
  for (std::size_t i = 0; i < size; ++i) byte[i] = 0;
  platform::wipe_vector_registers();
}

// Overwrites every unit of the text's buffer, also beyond its length (a string made shorter,
// or moved from, may keep old characters there), and empties it, so that the secret does not
// linger in memory that is freed or reused. The writes are not optimised away. For std::string
// and std::u16string (the SDK's texts) alike.
template <typename Char>
void wipe(std::basic_string<Char>& text) {
  text.resize(text.capacity());
  wipe_bytes(text.data(), text.size() * sizeof(Char));
  text.clear();
}

}  // namespace kolvameno
