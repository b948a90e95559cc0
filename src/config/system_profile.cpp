// Placeholder until the profile reader is built.
#include "config/system_profile.h"

namespace kolvameno {

MaybeFailure read_system_profile(platform::TextFile&, std::size_t, const std::string&,
                                 SystemProfile&) {
  return Failure{"profile reader not built yet"};
}

}  // namespace kolvameno
