// Test helper: a report as a run makes one, what it prints kept in strings, so that a test
// reads what the sensor would have printed on standard output and standard error, and the
// error blocks it would have added to the trace file.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "report/report.h"
#include "report/report_output.h"
#include "report/report_style.h"

namespace kvtest {

class CapturedOutput final : public kolvameno::ReportOutput {
 public:
  void print(std::string_view text) override { out.append(text); }
  void print_error(std::string_view text) override { err.append(text); }
  void flush() override { out_at_flush.push_back(out.size()); }
  void trace_error(std::string_view where, std::string_view key,
                   std::string_view message) override {
    traced.push_back(std::string(where) + " | " + std::string(key) + " | " + std::string(message));
  }

  std::string out;  // standard output
  std::string err;  // standard error
  // The length of `out` at each flush: what had reached the reader by then.
  std::vector<std::size_t> out_at_flush;
  // Each error block for the trace file: "where | key | message".
  std::vector<std::string> traced;
};

// The report of a test, in `style`, and what it printed.
struct CapturedReport {
  explicit CapturedReport(const kolvameno::ReportStyle& style = {}) : report(style, output) {}

  CapturedOutput output;
  kolvameno::Report report;
};

}  // namespace kvtest
