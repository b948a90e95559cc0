#include "base/platform/vector_registers.h"

#include <gtest/gtest.h>

#include <cstddef>

#include "support/vector_register_state.h"

namespace kolvameno::platform {
namespace {

using kolvameno::testing::fill_vector_registers;
using kolvameno::testing::save_vector_registers;
using kolvameno::testing::VectorRegisters;

constexpr unsigned char kFill = 0xA5;

// The bytes of the registers the processor and the system have.
bool present(const VectorRegisters& registers, unsigned reg, std::size_t byte) {
  if (reg >= 16) return registers.avx512;
  if (byte >= 32) return registers.avx512;
  if (byte >= 16) return registers.avx;
  return true;
}

// The bytes a function may change, and the wipe clears: all of them under the System V
// convention; under Windows x64 all but the low 128 bits of xmm6-15, the caller's.
bool the_callees(unsigned reg, std::size_t byte) {
#ifdef _WIN32
  return !(reg >= 6 && reg < 16 && byte < 16);
#else
  (void)reg;
  (void)byte;
  return true;
#endif
}

// The instrument first: what is put into the registers is seen where they are saved.
TEST(VectorRegisters, AFillIsSeenInEveryRegisterSaved) {
  fill_vector_registers(kFill);
  const VectorRegisters registers = save_vector_registers();
  for (unsigned reg = 0; reg < 32; ++reg) {
    for (std::size_t byte = 0; byte < 64; ++byte) {
      if (present(registers, reg, byte) && the_callees(reg, byte)) {
        EXPECT_EQ(registers.bytes[reg][byte], kFill) << "register " << reg << " byte " << byte;
      }
    }
  }
}

TEST(VectorRegisters, TheWipeLeavesZerosInEveryRegisterAFunctionMayChange) {
  fill_vector_registers(kFill);
  wipe_vector_registers();
  const VectorRegisters registers = save_vector_registers();
  for (unsigned reg = 0; reg < 32; ++reg) {
    for (std::size_t byte = 0; byte < 64; ++byte) {
      if (present(registers, reg, byte) && the_callees(reg, byte)) {
        EXPECT_EQ(registers.bytes[reg][byte], 0) << "register " << reg << " byte " << byte;
      }
    }
  }
}

}  // namespace
}  // namespace kolvameno::platform
