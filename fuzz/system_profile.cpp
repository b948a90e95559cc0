// The system profile reader, in the single run's pieces of 99 characters and the item
// run's of 199. What it accepts must keep the profile's own rules: every value at most 60
// characters, the user in capitals, a failure one of Errors 1003 to 1007 naming the profile,
// with a reason.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "config/system_profile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  for (const std::size_t width : {kolvameno::kSingleRunPieceWidth, kolvameno::kItemRunPieceWidth}) {
    // fmemopen needs a buffer of at least one byte.
    std::string bytes(reinterpret_cast<const char*>(data), size);
    std::FILE* memory = fmemopen(bytes.empty() ? nullptr : bytes.data(), bytes.size(), "rb");
    if (memory == nullptr && !bytes.empty()) __builtin_trap();
    if (memory == nullptr) memory = std::tmpfile();
    kolvameno::platform::TextFile file(memory);
    kolvameno::SystemProfile profile;
    const kolvameno::MaybeFailure failure =
        kolvameno::read_system_profile(file, width, "SAP1.P00",
                                       kolvameno::built_in_password_key(), profile);
    for (const kolvameno::ProfileField& field : kolvameno::profile_fields()) {
      if ((profile.*field.field).size() > kolvameno::kProfileValueLength) __builtin_trap();
    }
    for (const char c : profile.user)
      if (c >= 'a' && c <= 'z') __builtin_trap();
    if (failure && (failure->message.rfind("Error 100", 0) != 0 ||
                    failure->message.find("SAP1.P00") == std::string::npos))
      __builtin_trap();
    // Every failure says which line or file it is about.
    if (failure && failure->reason.empty()) __builtin_trap();
  }
  return 0;
}
