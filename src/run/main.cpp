// kolvameno: one sensor check per process (see run/startup.h).
#include <string>
#include <vector>

#include "base/platform/console.h"
#include "base/platform/crash_dumps.h"
#include "base/platform/regular_file.h"
#include "report/report_output.h"
#include "run/startup.h"

int main(int argc, char** argv) {
  namespace platform = kolvameno::platform;
  platform::refuse_crash_dumps();  // the process will hold a password
  platform::fail_writes_past_file_size_limit();
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  kolvameno::StandardOutput output;
  const int exit_code = kolvameno::run_sensor(arguments, output);
  // Success only with the whole document delivered: a document that could not be written
  // out is a failure, whatever the check found.
  const bool delivered = platform::finish_output();
  // Through exit_process, which ends at once when the RFC library left a thread behind.
  platform::exit_process(!delivered && exit_code == 0 ? 2 : exit_code);
}
