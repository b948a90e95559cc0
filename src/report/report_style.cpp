#include "report/report_style.h"

namespace kolvameno {

namespace {
ReportStyle style;
}

void set_report_style(const ReportStyle& s) { style = s; }

const ReportStyle& report_style() { return style; }

}  // namespace kolvameno
