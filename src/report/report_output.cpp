/*
 * Each call goes straight on to the platform console or the trace file; the object holds no state,
 * so all instances write to the same places.
 */
#include "report/report_output.h"

#include "base/platform/console.h"
#include "base/trace_block.h"

namespace kolvameno {

void StandardOutput::print(std::string_view text) { platform::print(text); }

void StandardOutput::print_error(std::string_view text) { platform::print_error(text); }

void StandardOutput::flush() { platform::flush_output(); }

void StandardOutput::trace_error(std::string_view where, std::string_view key,
                                 std::string_view message) {
  append_trace_block(where, key, message);
}

}  // namespace kolvameno
