// How a run's documents look: its output mode, in the marked-line dialect the one channel the
// parameter text selects, and the strict PRTG mode. A report is made with its style and keeps
// it (report/report.h).
#pragma once

#include <optional>

#include "report/output_mode.h"

namespace kolvameno {

struct ReportStyle {
  OutputMode output_mode = OutputMode::ExeXml;
  // The number written after "CH=" when the parameter text has that keyword ("Ferrask"
  // then reports only that channel's bare value, and its text element not at all).
  std::optional<int> selected_channel;
  // Strict=Yes in the settings. With a PRTG XML dialect that is the strict PRTG mode
  // (Report::strict_prtg()); the text dialects are written as ever.
  bool strict = false;
};

}  // namespace kolvameno
