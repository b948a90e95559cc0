#include "stuck.h"

#include <chrono>
#include <cstdlib>
#include <thread>

namespace standin {

void hang_if_stuck_in(std::string_view step) {
  const char* stuck = std::getenv(kStuckVariable);
  if (stuck == nullptr || step != stuck) return;
  for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}

namespace {

// Runs while the library is loaded: under the loader's lock, as an SDK's own start does.
[[maybe_unused]] const bool started = [] {
  hang_if_stuck_in("load");
  return true;
}();

}  // namespace

}  // namespace standin
