// What vector_registers.cpp needs of the calling convention, one file per platform behind it
// (vector_registers_posix.cpp, vector_registers_win32.cpp): which of xmm0-15 a function may
// change. Internal to the platform layer: the rest of the house uses vector_registers.h.
#pragma once

namespace kolvameno::platform::vector_registers_native {

// Zeros xmm0-15 as far as the convention gives them to the callee; `avx` says that the
// processor and the system have AVX (the ymm halves above them).
void wipe_first_sixteen(bool avx);

}  // namespace kolvameno::platform::vector_registers_native
