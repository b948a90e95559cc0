// kolvameno: one sensor check per process (see run/startup.h).
#include <string>
#include <vector>

#include "run/startup.h"

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  return kolvameno::run_sensor(arguments);
}
