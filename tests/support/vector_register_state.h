// The vector registers of the calling thread as the processor saves them (XSAVE), the way the
// loader's resolver or a signal's frame writes them to memory: for the tests of the wipe of
// the registers (x86-64).
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace kolvameno::testing {

struct VectorRegisters {
  bool avx = false;     // ymm: bytes 16-31 of registers 0-15
  bool avx512 = false;  // zmm: bytes 32-63 of registers 0-15, and registers 16-31
  // zmm0-31 as far as the processor and the system have them; the rest zero.
  std::array<std::array<unsigned char, 64>, 32> bytes{};

  // The registers' bytes one after another, for a search.
  std::string all() const;
};

// Saves the registers. Noinline, and no vector register is touched before the save: call it
// right after what is to be seen.
VectorRegisters save_vector_registers();

// Sets every byte of zmm0-31 (as far as there are registers) to `byte`; under Windows x64 the
// low 128 bits of xmm6-15, the caller's, stay as they were.
void fill_vector_registers(unsigned char byte);

// Whether some `piece`-byte part of `secret` lies in `bytes`.
bool holds_part_of(std::string_view bytes, std::string_view secret, std::size_t piece);

}  // namespace kolvameno::testing
