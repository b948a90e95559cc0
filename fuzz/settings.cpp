// Kolvameno.cfg. A failure is one of Errors 1091 to 1096, and its message never carries a
// byte of the file that is not printable ASCII: what it quotes is shown visibly.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "config/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  kolvameno::Settings settings;
  const kolvameno::MaybeFailure failure = kolvameno::parse_settings(text, settings);
  if (!failure) return 0;
  if (failure->message.rfind("Error 109", 0) != 0) __builtin_trap();
  for (const char c : failure->message) {
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E)
      __builtin_trap();
  }
  return 0;
}
