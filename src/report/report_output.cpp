#include "report/report_output.h"

#include "base/platform/console.h"

namespace kolvameno {

void StandardOutput::print(std::string_view text) { platform::print(text); }

void StandardOutput::print_error(std::string_view text) { platform::print_error(text); }

void StandardOutput::flush() { platform::flush_output(); }

}  // namespace kolvameno
