// xmm0-15 under the Windows x64 convention: xmm0-5 are the callee's, and the bits of ymm0-15
// above the low 128; the low 128 bits of xmm6-15 are the caller's. They are left alone: a
// callee that changed them would have to restore them from a copy on its own stack.
#include "base/platform/vector_registers_native.h"

namespace kolvameno::platform::vector_registers_native {

namespace {

// VZEROUPPER clears the upper bits of ymm0-15 (and of zmm0-15) and keeps the low 128; the VEX
// form of PXOR clears xmm0-5 with their upper bits.
__attribute__((target("avx"))) void wipe_with_avx() {
  asm volatile(
      "vzeroupper\n\t"
      "vpxor %%xmm0, %%xmm0, %%xmm0\n\t"
      "vpxor %%xmm1, %%xmm1, %%xmm1\n\t"
      "vpxor %%xmm2, %%xmm2, %%xmm2\n\t"
      "vpxor %%xmm3, %%xmm3, %%xmm3\n\t"
      "vpxor %%xmm4, %%xmm4, %%xmm4\n\t"
      "vpxor %%xmm5, %%xmm5, %%xmm5"
      :
      :
      : "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5");
}

void wipe_with_sse() {
  asm volatile(
      "pxor %%xmm0, %%xmm0\n\t"
      "pxor %%xmm1, %%xmm1\n\t"
      "pxor %%xmm2, %%xmm2\n\t"
      "pxor %%xmm3, %%xmm3\n\t"
      "pxor %%xmm4, %%xmm4\n\t"
      "pxor %%xmm5, %%xmm5"
      :
      :
      : "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5");
}

}  // namespace

void wipe_first_sixteen(bool avx) {
  if (avx) {
    wipe_with_avx();
  } else {
    wipe_with_sse();
  }
}

}  // namespace kolvameno::platform::vector_registers_native
