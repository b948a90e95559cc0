// The processor's vector registers, through which copies of memory pass.
//
// memcpy and the string functions move bytes through them, and what the last copy left there
// stays until other code happens to use the same registers: glibc's copies on a processor
// with AVX-512 go through ymm16-31, which little else touches. Whatever saves the registers to
// memory then writes it to the thread's stack: the loader's resolver of a first call through
// a lazily bound library (XSAVEC into its frame) or the frame of a signal. So a secret that is
// wiped is also wiped from the registers.
#pragma once

namespace kolvameno::platform {

// Overwrites with zeros the vector registers of the calling thread that a function may change
// under the platform's calling convention, as far as the processor and the system have them.
// On x86-64: xmm0-15 with their ymm and zmm extensions, and zmm16-31; on Windows the low 128
// bits of xmm6-15 belong to the caller and are left as they are.
void wipe_vector_registers();

}  // namespace kolvameno::platform
