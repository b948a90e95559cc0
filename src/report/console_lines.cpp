/*
 * Picks the output stream anew for each text, from the report style at that moment.
 */
#include "report/console_lines.h"

#include "base/platform/console.h"
#include "report/report_style.h"

namespace kolvameno {

void print_console(std::string_view text) {
  if (strict_prtg(report_style())) {
    platform::print_error(text);
  } else {
    platform::print(text);
  }
}

}  // namespace kolvameno
