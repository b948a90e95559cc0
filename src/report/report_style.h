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
  // Strict=Yes in the settings: see strict_prtg().
  bool strict = false;
};

// Whether the style's documents are PRTG XML ("EXEXML", "Mirvale", "Lobrine").
bool writes_prtg_xml(const ReportStyle& style);

// The strict PRTG mode: Strict=Yes with a PRTG XML dialect. Standard output then carries
// one well-formed document and nothing else, so that PRTG reads every check: texts go into
// it escaped, 8-bit characters as UTF-8 (report/xml_text.h); console lines, the SapRfc.Ini
// line and the RFC error report go to standard error (report/console_lines.h), the report
// also as an error document. Without it the output is as it has always been, byte for byte.
bool strict_prtg(const ReportStyle& style);

// The run gives the report its style once, before it writes its first document frame;
// until then (and in tests that set none) it is the default style.
void set_report_style(const ReportStyle& style);
const ReportStyle& report_style();

}  // namespace kolvameno
