// What both platforms share of vector_registers.h: zmm16-31, which both conventions give to
// the callee, and the processor's features. xmm0-15 are in vector_registers_posix.cpp and
// vector_registers_win32.cpp (vector_registers_native.h).
#include "base/platform/vector_registers.h"

#include "base/platform/vector_registers_native.h"

#if !defined(__x86_64__)
#error "the vector registers are wiped on x86-64 only: another processor needs its own wipe"
#endif

namespace kolvameno::platform {

namespace {

// Compiled for AVX-512 so that the registers can be named as clobbered; only called where the
// processor and the system have it.
__attribute__((target("avx512f"))) void wipe_zmm16_to_31() {
  asm volatile(
      "vpxord %%zmm16, %%zmm16, %%zmm16\n\t"
      "vpxord %%zmm17, %%zmm17, %%zmm17\n\t"
      "vpxord %%zmm18, %%zmm18, %%zmm18\n\t"
      "vpxord %%zmm19, %%zmm19, %%zmm19\n\t"
      "vpxord %%zmm20, %%zmm20, %%zmm20\n\t"
      "vpxord %%zmm21, %%zmm21, %%zmm21\n\t"
      "vpxord %%zmm22, %%zmm22, %%zmm22\n\t"
      "vpxord %%zmm23, %%zmm23, %%zmm23\n\t"
      "vpxord %%zmm24, %%zmm24, %%zmm24\n\t"
      "vpxord %%zmm25, %%zmm25, %%zmm25\n\t"
      "vpxord %%zmm26, %%zmm26, %%zmm26\n\t"
      "vpxord %%zmm27, %%zmm27, %%zmm27\n\t"
      "vpxord %%zmm28, %%zmm28, %%zmm28\n\t"
      "vpxord %%zmm29, %%zmm29, %%zmm29\n\t"
      "vpxord %%zmm30, %%zmm30, %%zmm30\n\t"
      "vpxord %%zmm31, %%zmm31, %%zmm31"
      :
      :
      : "xmm16", "xmm17", "xmm18", "xmm19", "xmm20", "xmm21", "xmm22", "xmm23", "xmm24",
        "xmm25", "xmm26", "xmm27", "xmm28", "xmm29", "xmm30", "xmm31");
}

}  // namespace

void wipe_vector_registers() {
  // The features as the system lets them be used (its XCR0), not only as the processor has
  // them: an instruction on registers the system does not keep would fault.
  if (__builtin_cpu_supports("avx512f")) wipe_zmm16_to_31();
  vector_registers_native::wipe_first_sixteen(__builtin_cpu_supports("avx"));
}

}  // namespace kolvameno::platform
