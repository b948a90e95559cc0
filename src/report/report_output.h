// Where a report's printed pieces go: the result document and its pieces, and the console
// lines (report/report.h). The program hands its report the process's standard output and
// standard error; a test hands it strings, and reads what the sensor would have printed.
#pragma once

#include <string_view>

namespace kolvameno {

class ReportOutput {
 public:
  virtual void print(std::string_view text) = 0;        // standard output, exactly
  virtual void print_error(std::string_view text) = 0;  // standard error, exactly
  // What was printed reaches the reader at once (the item run prints as it goes).
  virtual void flush() = 0;

 protected:
  ~ReportOutput() = default;
};

// The process's standard output and standard error (base/platform/console.h).
class StandardOutput final : public ReportOutput {
 public:
  void print(std::string_view text) override;
  void print_error(std::string_view text) override;
  void flush() override;
};

}  // namespace kolvameno
