// kolvameno-profile: see tool.h.
#include <iostream>

#include "base/platform/console.h"
#include "base/platform/crash_dumps.h"
#include "base/platform/terminal.h"
#include "tools/tool.h"

int main(int argc, char** argv) {
  using namespace kolvameno;
  platform::refuse_crash_dumps();  // the tool is given passwords
  std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  tool::ToolIo io{std::cout, std::cerr, platform::read_secret_line,
                  platform::input_is_terminal()};
  const int code = tool::run_tool(arguments, io);
  std::cout.flush();
  std::cerr.flush();
  // Through exit_process, which ends at once when the RFC library left a thread behind (a
  // try whose SDK never ended its load).
  platform::exit_process(code);
}
