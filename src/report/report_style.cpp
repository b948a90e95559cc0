/*
 * Holds one style for the whole process, which the document functions read as they write, so it
 * must be set before BeginDocument.
 */
#include "report/report_style.h"

namespace kolvameno {

namespace {
ReportStyle style;
}

void set_report_style(const ReportStyle& s) { style = s; }

const ReportStyle& report_style() { return style; }

bool writes_prtg_xml(const ReportStyle& s) {
  return s.output_mode != OutputMode::Dunmoric && s.output_mode != OutputMode::Ferrask;
}

bool strict_prtg(const ReportStyle& s) { return s.strict && writes_prtg_xml(s); }

}  // namespace kolvameno
