// How the run's documents look: the dialect of its output mode and, in the marked-line
// dialect, the one channel the parameter text selects.
#pragma once

#include <optional>

#include "report/output_mode.h"

namespace kolvameno {

struct ReportStyle {
  OutputMode output_mode = OutputMode::ExeXml;
  // The number written after "CH=" when the parameter text has that keyword ("Ferrask"
  // then reports only that channel's bare value, and its text element not at all).
  std::optional<int> selected_channel;
};

// The run gives the report its style once, before it writes its first document frame;
// until then (and in tests that set none) it is the default style.
void set_report_style(const ReportStyle& style);
const ReportStyle& report_style();

}  // namespace kolvameno
