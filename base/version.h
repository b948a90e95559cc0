// The version of the programs, as the build gives it (the project's version in
// CMakeLists.txt): the programs' --version, and the version resource of each Windows
// executable, say the same.
#pragma once

#ifndef KV_VERSION
#error "KV_VERSION is given by the build (kv_base's compile definitions)"
#endif

namespace kolvameno {

inline constexpr const char* kVersion = KV_VERSION;

}  // namespace kolvameno
