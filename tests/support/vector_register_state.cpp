#include "support/vector_register_state.h"

#include <cpuid.h>

#include <cstdint>
#include <cstring>

#if !defined(__x86_64__)
#error "the register tests read x86-64 registers"
#endif

namespace kolvameno::testing {

namespace {

// XSAVE's components: SSE (xmm), AVX (upper ymm), and AVX-512's mask registers, upper zmm0-15
// and zmm16-31.
constexpr unsigned kSse = 1u << 1;
constexpr unsigned kAvx = 1u << 2;
constexpr unsigned kOpmask = 1u << 5;
constexpr unsigned kZmmHigh = 1u << 6;
constexpr unsigned kZmm16 = 1u << 7;
constexpr std::size_t kXmmOffset = 160;     // in the legacy area
constexpr std::size_t kHeaderOffset = 512;  // XSTATE_BV: the components not in their initial state

unsigned enabled_components() {
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0 || (ecx & bit_OSXSAVE) == 0) return 0;
  unsigned low = 0, high = 0;
  asm volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
  return low;
}

std::size_t component_offset(unsigned component) {
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  __cpuid_count(0xD, component, eax, ebx, ecx, edx);
  return ebx;
}

// In XSAVE's standard form the components asked for end at byte 2688 (zmm16-31 last).
alignas(64) unsigned char area[4096];

#ifdef _WIN32
// Under Windows x64 the low 128 bits of xmm6-15 are the caller's: a fill puts them back as
// they were, with SSE moves, which keep the bits above them (where the fill stays). The
// compiler would put them back with VEX moves, which clear those bits.
#define KV_KEEP_LOW_XMM6_TO_15                                                              \
  "movups %%xmm6, 0(%1)\n\t movups %%xmm7, 16(%1)\n\t movups %%xmm8, 32(%1)\n\t"            \
  "movups %%xmm9, 48(%1)\n\t movups %%xmm10, 64(%1)\n\t movups %%xmm11, 80(%1)\n\t"         \
  "movups %%xmm12, 96(%1)\n\t movups %%xmm13, 112(%1)\n\t movups %%xmm14, 128(%1)\n\t"      \
  "movups %%xmm15, 144(%1)\n\t"
#define KV_PUT_BACK_LOW_XMM6_TO_15                                                          \
  "\n\t movups 0(%1), %%xmm6\n\t movups 16(%1), %%xmm7\n\t movups 32(%1), %%xmm8\n\t"      \
  "movups 48(%1), %%xmm9\n\t movups 64(%1), %%xmm10\n\t movups 80(%1), %%xmm11\n\t"         \
  "movups 96(%1), %%xmm12\n\t movups 112(%1), %%xmm13\n\t movups 128(%1), %%xmm14\n\t"      \
  "movups 144(%1), %%xmm15"
#define KV_XMM6_TO_15
#else
#define KV_KEEP_LOW_XMM6_TO_15
#define KV_PUT_BACK_LOW_XMM6_TO_15
#define KV_XMM6_TO_15 \
  "xmm6", "xmm7", "xmm8", "xmm9", "xmm10", "xmm11", "xmm12", "xmm13", "xmm14", "xmm15",
#endif

__attribute__((target("avx512f"))) void fill_zmm(const unsigned char* pattern,
                                                 unsigned char* kept) {
  asm volatile(
      KV_KEEP_LOW_XMM6_TO_15
      "vmovdqu64 (%0), %%zmm0\n\t"
      "vmovdqa64 %%zmm0, %%zmm1\n\t vmovdqa64 %%zmm0, %%zmm2\n\t vmovdqa64 %%zmm0, %%zmm3\n\t"
      "vmovdqa64 %%zmm0, %%zmm4\n\t vmovdqa64 %%zmm0, %%zmm5\n\t vmovdqa64 %%zmm0, %%zmm6\n\t"
      "vmovdqa64 %%zmm0, %%zmm7\n\t vmovdqa64 %%zmm0, %%zmm8\n\t vmovdqa64 %%zmm0, %%zmm9\n\t"
      "vmovdqa64 %%zmm0, %%zmm10\n\t vmovdqa64 %%zmm0, %%zmm11\n\t vmovdqa64 %%zmm0, %%zmm12\n\t"
      "vmovdqa64 %%zmm0, %%zmm13\n\t vmovdqa64 %%zmm0, %%zmm14\n\t vmovdqa64 %%zmm0, %%zmm15\n\t"
      "vmovdqa64 %%zmm0, %%zmm16\n\t vmovdqa64 %%zmm0, %%zmm17\n\t vmovdqa64 %%zmm0, %%zmm18\n\t"
      "vmovdqa64 %%zmm0, %%zmm19\n\t vmovdqa64 %%zmm0, %%zmm20\n\t vmovdqa64 %%zmm0, %%zmm21\n\t"
      "vmovdqa64 %%zmm0, %%zmm22\n\t vmovdqa64 %%zmm0, %%zmm23\n\t vmovdqa64 %%zmm0, %%zmm24\n\t"
      "vmovdqa64 %%zmm0, %%zmm25\n\t vmovdqa64 %%zmm0, %%zmm26\n\t vmovdqa64 %%zmm0, %%zmm27\n\t"
      "vmovdqa64 %%zmm0, %%zmm28\n\t vmovdqa64 %%zmm0, %%zmm29\n\t vmovdqa64 %%zmm0, %%zmm30\n\t"
      "vmovdqa64 %%zmm0, %%zmm31"
      KV_PUT_BACK_LOW_XMM6_TO_15
      :
      : "r"(pattern), "r"(kept)
      : "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", KV_XMM6_TO_15 "xmm16", "xmm17", "xmm18",
        "xmm19", "xmm20", "xmm21", "xmm22", "xmm23", "xmm24", "xmm25", "xmm26", "xmm27",
        "xmm28", "xmm29", "xmm30", "xmm31", "memory");
}

__attribute__((target("avx"))) void fill_ymm(const unsigned char* pattern, unsigned char* kept) {
  asm volatile(
      KV_KEEP_LOW_XMM6_TO_15
      "vmovdqu (%0), %%ymm0\n\t"
      "vmovdqa %%ymm0, %%ymm1\n\t vmovdqa %%ymm0, %%ymm2\n\t vmovdqa %%ymm0, %%ymm3\n\t"
      "vmovdqa %%ymm0, %%ymm4\n\t vmovdqa %%ymm0, %%ymm5\n\t vmovdqa %%ymm0, %%ymm6\n\t"
      "vmovdqa %%ymm0, %%ymm7\n\t vmovdqa %%ymm0, %%ymm8\n\t vmovdqa %%ymm0, %%ymm9\n\t"
      "vmovdqa %%ymm0, %%ymm10\n\t vmovdqa %%ymm0, %%ymm11\n\t vmovdqa %%ymm0, %%ymm12\n\t"
      "vmovdqa %%ymm0, %%ymm13\n\t vmovdqa %%ymm0, %%ymm14\n\t vmovdqa %%ymm0, %%ymm15"
      KV_PUT_BACK_LOW_XMM6_TO_15
      :
      : "r"(pattern), "r"(kept)
      : "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", KV_XMM6_TO_15 "memory");
}

void fill_xmm(const unsigned char* pattern, unsigned char* kept) {
  asm volatile(
      KV_KEEP_LOW_XMM6_TO_15
      "movdqu (%0), %%xmm0\n\t"
      "movdqa %%xmm0, %%xmm1\n\t movdqa %%xmm0, %%xmm2\n\t movdqa %%xmm0, %%xmm3\n\t"
      "movdqa %%xmm0, %%xmm4\n\t movdqa %%xmm0, %%xmm5\n\t movdqa %%xmm0, %%xmm6\n\t"
      "movdqa %%xmm0, %%xmm7\n\t movdqa %%xmm0, %%xmm8\n\t movdqa %%xmm0, %%xmm9\n\t"
      "movdqa %%xmm0, %%xmm10\n\t movdqa %%xmm0, %%xmm11\n\t movdqa %%xmm0, %%xmm12\n\t"
      "movdqa %%xmm0, %%xmm13\n\t movdqa %%xmm0, %%xmm14\n\t movdqa %%xmm0, %%xmm15"
      KV_PUT_BACK_LOW_XMM6_TO_15
      :
      : "r"(pattern), "r"(kept)
      : "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", KV_XMM6_TO_15 "memory");
}

}  // namespace

std::string VectorRegisters::all() const {
  std::string text;
  for (const auto& one : bytes) text.append(reinterpret_cast<const char*>(one.data()), one.size());
  return text;
}

// Neither helper is instrumented by the sanitizers, whose guards of a frame's stack may clear
// it with a vector register; nothing before the XSAVE touches one.
__attribute__((noinline, no_sanitize_address)) VectorRegisters save_vector_registers() {
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  const bool can_save = __get_cpuid(1, &eax, &ebx, &ecx, &edx) != 0 && (ecx & bit_OSXSAVE) != 0;
  // Saved are the components asked for that the system keeps (its XCR0).
  if (can_save) {
    asm volatile("xsave64 (%0)"
                 :
                 : "r"(area), "a"(kSse | kAvx | kOpmask | kZmmHigh | kZmm16), "d"(0)
                 : "memory");
  }
  VectorRegisters registers;
  if (!can_save) return registers;
  const unsigned saved = enabled_components();
  std::uint64_t in_use = 0;
  std::memcpy(&in_use, area + kHeaderOffset, sizeof in_use);
  registers.avx = (saved & kAvx) != 0;
  registers.avx512 = (saved & (kZmmHigh | kZmm16)) == (kZmmHigh | kZmm16);
  // A component in its initial state is all zeros, whatever its place in the area holds.
  const auto take = [&](unsigned component, std::size_t offset, std::size_t length,
                        unsigned reg, std::size_t at) {
    if ((in_use & component) == 0) return;
    std::memcpy(registers.bytes[reg].data() + at, area + offset, length);
  };
  for (unsigned i = 0; i < 16; ++i) take(kSse, kXmmOffset + 16 * i, 16, i, 0);
  if (registers.avx) {
    const std::size_t upper = component_offset(2);
    for (unsigned i = 0; i < 16; ++i) take(kAvx, upper + 16 * i, 16, i, 16);
  }
  if (registers.avx512) {
    const std::size_t high = component_offset(6);
    const std::size_t more = component_offset(7);
    for (unsigned i = 0; i < 16; ++i) take(kZmmHigh, high + 32 * i, 32, i, 32);
    for (unsigned i = 16; i < 32; ++i) take(kZmm16, more + 64 * (i - 16), 64, i, 0);
  }
  return registers;
}

__attribute__((noinline, no_sanitize_address)) void fill_vector_registers(unsigned char byte) {
  static unsigned char pattern[64];
  static unsigned char kept[160];  // the low 128 bits of xmm6-15, where they are the caller's
  for (unsigned char& each : pattern) each = byte;
  if (__builtin_cpu_supports("avx512f")) {
    fill_zmm(pattern, kept);
  } else if (__builtin_cpu_supports("avx")) {
    fill_ymm(pattern, kept);
  } else {
    fill_xmm(pattern, kept);
  }
}

bool holds_part_of(std::string_view bytes, std::string_view secret, std::size_t piece) {
  for (std::size_t at = 0; at + piece <= secret.size(); ++at)
    if (bytes.find(secret.substr(at, piece)) != std::string_view::npos) return true;
  return false;
}

}  // namespace kolvameno::testing
