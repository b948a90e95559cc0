// kolvameno: one sensor check per process (see run/startup.h).
#include <string>
#include <vector>

#include "base/platform/host_lookup.h"
#include "run/startup.h"

int main(int argc, char** argv) {
#ifdef KOLVAMENO_STATIC_C_LIBRARY
  kolvameno::platform::hold_host_lookup_to_built_in_sources();
#endif
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  return kolvameno::run_sensor(arguments);
}
