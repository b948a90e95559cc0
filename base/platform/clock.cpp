#include "base/platform/clock.h"

#include <chrono>
#include <ctime>
#include <limits>

namespace kolvameno::platform {

namespace {

// Read during static initialisation, before main(): the clock's zero is the process start.
const std::chrono::steady_clock::time_point process_start = std::chrono::steady_clock::now();

bool local_time(std::time_t now, std::tm& out) {
#ifdef _WIN32
  return localtime_s(&out, &now) == 0;
#else
  return localtime_r(&now, &out) != nullptr;
#endif
}

}  // namespace

std::int32_t elapsed_ms() {
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::steady_clock::now() - process_start)
                           .count();
  // A sensor process lives seconds; the bound only keeps the reading within its type.
  constexpr auto largest = std::numeric_limits<std::int32_t>::max();
  if (elapsed < 0) return 0;
  return elapsed > largest ? largest : static_cast<std::int32_t>(elapsed);
}

ClockReading clock_reading() { return static_cast<ClockReading>(std::time(nullptr)); }

std::string time_of_day() { return time_of_day(clock_reading()); }

std::string time_of_day(ClockReading reading) {
  std::tm parts{};
  if (!local_time(static_cast<std::time_t>(reading), parts)) return "00:00:00";
  char text[16];
  const std::size_t length = std::strftime(text, sizeof text, "%H:%M:%S", &parts);
  return length == 8 ? std::string(text, length) : std::string("00:00:00");
}

}  // namespace kolvameno::platform
